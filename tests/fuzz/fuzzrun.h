// What the fuzz targets share: the Qt application they need, turning an input's bytes into text, and a run
// of script text on the recording platform that cannot wait, loop or write files outside the sandbox.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// A core application, once, for the parts that need one (codecs, posted events).
void EnsureApplication();

// For LLVMFuzzerInitialize: the fuzzer makes inputs of at most `bytes`, whatever -max_len the command line
// gives. A target that ignores longer inputs would otherwise count executions that test nothing.
void LimitInputLength(int* argc, char*** argv, std::size_t bytes);

// An input's bytes as the program reads script text: in the local code page, up to the first zero byte.
QString ScriptText(const std::uint8_t* data, std::size_t size);

// Runs text as a script to its end, in the sandbox, on the recording platform: waits end at once, and a run
// is stopped after kMaxSteps statements or kMaxRunMs, as a user's stop request would stop it.
void RunScript(const QString& text);

// Evaluates text with every evaluator in turn (integer, floating point, string, condition, list, variant and
// the three term chains) in one run context, with a few variables of each kind set, under the same limits.
void EvaluateEverywhere(const QString& text);

// Evaluates text with the integer, floating point, string, condition and list evaluators and runs it as a
// statement, each from two sets of variables, through the interpreter's plans (what was planned for the first
// set is reused for the second) and through the reference evaluators; aborts when values, line errors, printed
// lines, calls of the desktop or variables differ. Texts that name a
// function with effects outside the run or a changing value (files, tables, requests, dialogs, dates, special
// variables) are left out.
void EvaluateWithReference(const QString& text);

// Enough for a loop to take each of its branches many times; few enough that an input that loops for ever
// (most scripts that loop, once mutated) costs milliseconds, not a good part of a second.
constexpr int kMaxSteps = 2000;
constexpr int kMaxRunMs = 100;

// Reads an input as a series of fields.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int number(int low, int high); // in [low, high]
    QByteArray bytes(std::size_t count);
    QByteArray rest() { return bytes(size_ - at_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace fuzz
