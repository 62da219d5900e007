/*
 * Replaces a file's content by writing it to a hidden temporary file in the target's folder,
 * syncing it to disk, and renaming it over the target. FdBuffer buffers stream output in memory,
 * writes it to the descriptor and keeps the first errno. saveFile resolves a symlink target,
 * creates the temporary file, copies the old permission bits, runs the caller's writer, then
 * flushes, fsyncs, closes and renames it. Every failure after the temporary file exists removes it
 * before returning the system's reason. The string_view overload wraps its content in a writer.
 */
#include "core/safesave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <ostream>
#include <streambuf>
#include <vector>

namespace pex {

namespace {

// A stream buffer over a file descriptor that remembers the first write error.
class FdBuffer : public std::streambuf {
public:
    // The put area spans all 65536 bytes, so overflow runs only when it is full, and sync runs on
    // flush.
    explicit FdBuffer(int fd) : fd_(fd), buf_(1 << 16) { setp(buf_.data(), buf_.data() + buf_.size()); }
    int error() const { return error_; }

protected:
    // Drains the full buffer and then stores ch in the reset put area; an eof argument only
    // drains. Returning eof makes the ostream set badbit.
    int_type overflow(int_type ch) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    // Loops because write may take fewer bytes than asked; EINTR retries. Once error_ is set,
    // every later drain reports failure, even if its own writes succeed.
    bool drain() {
        const char* p = pbase();
        while (p < pptr()) {
            const ssize_t n = ::write(fd_, p, static_cast<size_t>(pptr() - p));
            if (n < 0) {
                if (errno == EINTR) continue;
                if (error_ == 0) error_ = errno;
                return false;
            }
            p += n;
        }
        setp(buf_.data(), buf_.data() + buf_.size());
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    std::vector<char> buf_;
};

// errno 0 is replaced by EIO, so a failure never carries the text for code zero.
SaveResult failure(int err) { return {false, std::strerror(err != 0 ? err : EIO)}; }

}  // namespace

SaveResult saveFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // Saving through a link replaces the file it points to, not the link.
    if (fs::is_symlink(target, ec)) {
        // If canonical fails, target stays the link path and the rename replaces the link itself.
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    if (fs::is_directory(target, ec)) return failure(EISDIR);
    // A bare name uses "."; keeping the temporary file in the target's folder keeps the rename
    // within one file system.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // "/data/log.txt" gives "/data/.log.txt.XXXXXX"; mkstemp overwrites the six Xs in place, hence
    // the mutable string.
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure(errno);

    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return failure(err);
    };
    // The new file takes the old one's permissions, or the usual ones for a new file.
    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        // 07777 keeps permission, setuid, setgid and sticky bits and drops the file-type bits.
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once; mask
        // 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Needed because mkstemp creates the file with mode 0600.
    if (::fchmod(fd, mode) != 0) return abandon(errno);

    FdBuffer buffer(fd);
    std::ostream out(&buffer);
    try {
        write(out);
    } catch (const std::bad_alloc&) {
        return abandon(ENOMEM);
    } catch (...) {
        return abandon(EIO);
    }
    out.flush();
    // Catches a writer that set failbit itself; buffer.error() is then 0, which failure reports as
    // EIO.
    if (!out || buffer.error() != 0) return abandon(buffer.error());
    // Syncing before the rename ensures the name never points at data not yet on disk.
    if (::fsync(fd) != 0) return abandon(errno);
    // The descriptor is gone after close, so the temporary file is unlinked directly instead of
    // through abandon.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failure(err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failure(err);
    }
    // Make the rename itself durable; a folder that cannot be synced is no failure of the save.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

SaveResult saveFile(const std::string& path, std::string_view content) {
    // The lambda captures the view, not the bytes; this holds because saveFile calls the writer
    // before returning.
    return saveFile(path, [content](std::ostream& out) { out.write(content.data(), static_cast<std::streamsize>(content.size())); });
}

}  // namespace pex
