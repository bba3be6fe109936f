#pragma once
// Owns one file descriptor and closes it when the owner goes, so that no path out of a function
// (an exception included) leaks or closes it twice.

#include <unistd.h>

#include <utility>

namespace platform {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    // Takes ownership of `fd`; a negative value owns nothing.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

    // Closes the descriptor now and returns close's result (0 when nothing was owned), for a
    // caller that must know whether buffered data reached the file.
    int Close() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

  private:
    int fd_ = -1;
};

}  // namespace platform
