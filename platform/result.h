// What a platform service did: done, failed, or not available on this desktop, with the reason in words
// that name the service and the desktop, so that the program can say why instead of answering a silent 0.
#pragma once

#include <string>
#include <utility>

namespace platform {

enum class Status { Ok, NotAvailable, Failed };

class Result {
public:
    static Result success() { return Result(Status::Ok, std::string()); }
    static Result failure(std::string why = std::string()) { return Result(Status::Failed, std::move(why)); }
    // why is a whole clause for the user (UTF-8), such as "录制键鼠在此桌面(Wayland: sway)上不可用：…".
    static Result unavailable(std::string why) { return Result(Status::NotAvailable, std::move(why)); }
    // One of the three, with the reason it carries when it is not available.
    static Result of(Status status, const std::string& whyUnavailable) {
        return status == Status::NotAvailable ? unavailable(whyUnavailable) : Result(status, std::string());
    }

    Status status() const { return status_; }
    bool ok() const { return status_ == Status::Ok; }
    const std::string& reason() const { return reason_; }

    friend bool operator==(const Result& result, Status status) { return result.status_ == status; }
    friend bool operator!=(const Result& result, Status status) { return result.status_ != status; }

private:
    Result(Status status, std::string reason) : status_(status), reason_(std::move(reason)) {}
    Status status_;
    std::string reason_;
};

} // namespace platform
