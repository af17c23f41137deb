#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace halvenmark {

// A text file written through one large buffer: no flush per line, one write per megabyte.
// Failures are remembered, not thrown, and reported by finish(), so a writer can go on
// formatting and find out once at the end.
class export_file {
public:
    explicit export_file(const std::string& path);
    // Writes to a stream that stays open (standard output); `name` names it in failures.
    export_file(std::FILE* stream, std::string name);
    ~export_file();
    export_file(const export_file&) = delete;
    export_file& operator=(const export_file&) = delete;

    export_file& operator<<(std::string_view text);
    export_file& operator<<(char c);
    // Room for `count` (at most a few hundred) characters, to be filled directly and then
    // committed.
    char* reserve(size_t count);
    void commit(size_t count) { used_ += count; }

    // Writes what is buffered and closes; the failure's text, or empty text on success.
    std::string finish();

private:
    void drain();
    void fail(const char* what);

    static constexpr size_t buffer_size = 1 << 20;
    std::string path_;
    std::FILE* file_ = nullptr;
    bool owned_ = true;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    std::string error_;
};

// The platform's text line end.
inline constexpr char line_end = '\n';

}  // namespace halvenmark
