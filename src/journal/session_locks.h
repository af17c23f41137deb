#pragma once

#include <cstdint>
#include <string>

namespace halvenmark {

// Marks the sessions that running programs are writing, so that one program's limits never
// remove another's live session: a writer holds a lock on the byte at its session's number in
// a file beside the journal (`path` + "-lock"). The system drops such a lock when its program
// ends, however it ends, so a session left unfinished by a crash is free again at once. The
// locks belong to the open file, not the process: two journals in one process exclude each
// other too, and SQLite's own locks on the journal are not touched.
class session_locks {
public:
    explicit session_locks(const std::string& journal_path);
    ~session_locks();
    session_locks(const session_locks&) = delete;
    session_locks& operator=(const session_locks&) = delete;

    // Marks `session` as this program's, and no other; 0 marks none.
    void hold(int64_t session);
    // True when another writer holds `session`, or when that cannot be told (the file could
    // not be opened): an unfinished session is then kept.
    bool held_elsewhere(int64_t session) const;

private:
    int fd_ = -1;
    int64_t held_ = 0;
};

}  // namespace halvenmark
