/*
 * Writes text through a buffer of buffer_size bytes, emptied with one fwrite when it fills, before
 * an oversized write, and at finish. The first failure's text is kept in error_, and later writes
 * go on without throwing. finish returns that text and sets file_ to null, so later drains write
 * nothing.
 */
#include "export_file.h"

#include <cerrno>
#include <cstring>

namespace halvenmark {

export_file::export_file(const std::string& path)
    : path_(path), buffer_(std::make_unique_for_overwrite<char[]>(buffer_size)) {
    file_ = std::fopen(path.c_str(), "wb");
    // A file that cannot be created is recorded, not thrown; every later write then skips the null
    // file.
    if (!file_) fail("cannot be created");
}

export_file::export_file(std::FILE* stream, std::string name)
    : path_(std::move(name)),
      file_(stream),
      owned_(false),
      buffer_(std::make_unique_for_overwrite<char[]>(buffer_size)) {}

export_file::~export_file() {
    if (file_ && owned_) std::fclose(file_);
}

void export_file::fail(const char* what) {
    // Only the first failure is kept, with errno as it stands when fail is called.
    if (error_.empty()) error_ = "The file " + path_ + " " + what + ": " + std::strerror(errno);
}

void export_file::drain() {
    if (file_ && used_ > 0 && std::fwrite(buffer_.get(), 1, used_, file_) != used_)
        fail("could not be written");
    // used_ is reset even when the write fails, so that buffered text is dropped.
    used_ = 0;
}

char* export_file::reserve(size_t count) {
    // count must not exceed buffer_size, because an emptied buffer is all the room there is.
    if (buffer_size - used_ < count) drain();
    return buffer_.get() + used_;
}

export_file& export_file::operator<<(std::string_view text) {
    // Text larger than the buffer skips it, but the buffer is drained first to keep the order.
    if (text.size() > buffer_size) {
        drain();
        if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            fail("could not be written");
        return *this;
    }
    std::memcpy(reserve(text.size()), text.data(), text.size());
    commit(text.size());
    return *this;
}

export_file& export_file::operator<<(char c) {
    *reserve(1) = c;
    commit(1);
    return *this;
}

std::string export_file::finish() {
    drain();
    if (file_) {
        if (std::fflush(file_) != 0) fail("could not be written");
        // A stream handed to the second constructor is flushed but left open.
        if (owned_ && std::fclose(file_) != 0) fail("could not be closed");
        file_ = nullptr;
    }
    return error_;
}

}  // namespace halvenmark
