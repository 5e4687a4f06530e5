#include "rt/whole_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {
namespace {

// The folder of a path and its last name.
struct PathParts {
    std::string folder;
    std::string name;
};

PathParts splitPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {std::string(1, '.'), path};
    return {slash == 0 ? std::string(1, '/') : path.substr(0, slash), path.substr(slash + 1)};
}

// The file a link leads to, so that the link stays and its file is
// replaced; the path itself when it is no link or leads nowhere yet.
std::string followLink(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string target = real;
    std::free(real);
    return target;
}

// A new hidden file beside the target; -1 with errno when none can be made.
// Mode 0666 lets the umask decide, as for any file the user creates.
int createBeside(const std::string& target, std::string* temp)
{
    static std::atomic<unsigned> serial{0};
    const PathParts parts = splitPath(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp->assign(parts.folder);
        temp->append("/.").append(parts.name).append(".").append(std::to_string(getpid()));
        temp->append("-").append(std::to_string(serial++)).append(".part");
        const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Fills an open stream and brings it to the disk; the first error number.
int fillAndSync(std::FILE* f, const std::function<bool(std::FILE*)>& fill, bool sync)
{
    errno = 0;
    int err = 0;
    if (!fill(f))
        err = errno ? errno : EIO;
    if (!err && std::fflush(f) != 0)
        err = errno ? errno : EIO;
    if (!err && std::ferror(f))
        err = EIO;
    if (!err && sync && fsync(fileno(f)) != 0)
        err = errno;
    if (std::fclose(f) != 0 && !err)
        err = errno ? errno : EIO;
    return err;
}

// A device or a pipe: nothing on a disk to keep whole.
FileWrite writeInPlace(const std::string& path, const std::function<bool(std::FILE*)>& fill)
{
    FileWrite result;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        result.error = errno ? errno : EIO;
        return result;
    }
    result.created = true;
    result.error = fillAndSync(f, fill, false);
    return result;
}

// The rename itself reaches the disk only with its folder; a folder that
// cannot be synced (some network file systems) is no reason to fail.
void syncFolder(const std::string& target)
{
    const int fd = open(splitPath(target).folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

FileWrite writeFileWhole(const std::string& path, const std::function<bool(std::FILE*)>& fill)
{
    const std::string target = followLink(path);
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    // A folder in the way is found by the rename, which says so.
    if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode))
        return writeInPlace(target, fill);

    FileWrite result;
    std::string temp;
    const int fd = createBeside(target, &temp);
    if (fd < 0) {
        result.error = errno ? errno : EIO;
        return result;
    }
    result.created = true;
    if (exists)
        fchmod(fd, old.st_mode & 07777);
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        result.error = errno ? errno : EIO;
        close(fd);
    } else {
        result.error = fillAndSync(f, fill, true);
    }
    if (!result.error && std::rename(temp.c_str(), target.c_str()) != 0)
        result.error = errno ? errno : EIO;
    if (result.error) {
        unlink(temp.c_str());
        return result;
    }
    syncFolder(target);
    return result;
}

FileWrite writeTextWhole(const std::string& path, const std::string& text)
{
    return writeFileWhole(path,
                          [&text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); });
}

std::string fileErrorText(int error) { return error ? std::strerror(error) : "unknown error"; }

} // namespace rt
