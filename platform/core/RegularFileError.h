// The error RegularFile raises: the path, what was wrong with it (a pipe or device in its place, a folder,
// more bytes than the reader allows, a failed system call) and the system's error code. Depends on the
// standard library.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace Engine {

class RegularFileError : public std::system_error {
public:
    enum class Kind : int32_t { CannotOpen, NotRegular, Folder, TooLarge, CannotRead };

    RegularFileError(Kind kind, std::string path, std::error_code code, std::string problem)
        : std::system_error(code, problem), kind_(kind), path_(std::move(path)), problem_(std::move(problem)),
          message_(path_ + " " + problem_) {}

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // What was wrong, to follow the path: "is a named pipe, not a regular file".
    const std::string& problem() const { return problem_; }
    // The path, then the problem.
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Kind kind_;
    std::string path_;
    std::string problem_;
    std::string message_;
};

} // namespace Engine
