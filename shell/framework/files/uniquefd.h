#pragma once

#include <utility>

#include <unistd.h>

namespace fw {

// A file descriptor together with the duty to close it: closed when its owner goes or is given
// another one. -1 stands for none.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }

    int get() const noexcept { return m_fd; }
    bool isValid() const noexcept { return m_fd >= 0; }
    // Gives up the duty to close: the caller has it now.
    int release() noexcept { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) noexcept
    {
        if (const int old = std::exchange(m_fd, fd); old >= 0)
            ::close(old);
    }
    // Closes now and tells whether the close succeeded: some file systems report a failed write
    // only here.
    bool close() noexcept
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

} // namespace fw
