#include "userconsent.h"

namespace platform {

void UserConsent::setPrompt(ConsentPrompt* prompt) {
    std::lock_guard<std::mutex> lock(mutex_);
    prompt_ = prompt;
}

void UserConsent::asking(const std::string& question) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (prompt_) prompt_->asking(question);
}

bool UserConsent::abandoned() {
    std::lock_guard<std::mutex> lock(mutex_);
    return prompt_ && prompt_->abandoned();
}

void UserConsent::atRunEnd(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex_);
    atRunEnd_.push_back(std::move(action));
}

void UserConsent::endRun() {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        actions = atRunEnd_;
    }
    for (const auto& action : actions)
        action();
}

} // namespace platform
