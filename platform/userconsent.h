// When a desktop asks its user before it lets the program act (GNOME's portals show a dialog of their own): the
// run that waits for the answer is told what is being asked, can give up waiting, and what the user granted for
// a run ends with the run.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The run's side: set while a run goes on.
class ConsentPrompt {
public:
    virtual ~ConsentPrompt() = default;
    // The desktop asks its user this now (UTF-8, a whole sentence); an empty text once the user has answered.
    virtual void asking(const std::string& question) = 0;
    // Whether the wait for the answer should end (the run was stopped).
    virtual bool abandoned() = 0;
};

// The desktop's side, shared by the services that ask. Thread-safe.
class UserConsent {
public:
    // The run that waits from now on; null between runs.
    void setPrompt(ConsentPrompt* prompt);
    void asking(const std::string& question);
    // False between runs: a wait outside a run ends by its own time limit only.
    bool abandoned();

    // Called at the end of every run, on the run's thread, in the order they were added.
    void atRunEnd(std::function<void()> action);
    void endRun();

private:
    std::mutex mutex_;
    ConsentPrompt* prompt_ = nullptr;
    std::vector<std::function<void()>> atRunEnd_;
};

} // namespace platform
