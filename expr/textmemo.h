// A table of what was decided about texts, for texts met again: each entry made once from its text, its
// approximate size added to a counter that the owner compares with its bound.
#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

struct TextHash {
    size_t operator()(const QString& text) const noexcept { return qHash(text); }
};

// The bookkeeping per entry beyond the plan itself: the key, the node and the bucket.
constexpr size_t kMemoEntryBytes = 64;

inline size_t TextBytes(const QString& text) {
    return sizeof(QString) + 32 + static_cast<size_t>(text.capacity()) * 2;
}

// Plan has a member `size_t bytes` (its own approximate size). Entries stay where they are until clear(),
// so a reference to one holds until then.
template <class Plan> class TextMemo {
public:
    explicit TextMemo(size_t& bytes) : bytes_(bytes) {}
    TextMemo(const TextMemo&) = delete;
    TextMemo& operator=(const TextMemo&) = delete;

    // The entry for text, made by make(text) (returning a Plan) when there is none.
    template <class Make> const Plan& get(const QString& text, Make&& make) {
        // A statement run again hands over the very same text (a shared copy of its kept capture): found by
        // where its characters are, without hashing them. A recent text is held here, so its characters
        // can be neither freed nor changed while the slot names them.
        const uintptr_t at = reinterpret_cast<uintptr_t>(text.constData());
        Recent& recent = recent_[((at >> 4) ^ (at >> 12)) % recent_.size()];
        if (recent.characters == text.constData() && recent.text.size() == text.size()) return *recent.plan;
        const Plan* plan;
        const auto found = plans_.find(text);
        if (found != plans_.end()) {
            plan = found->second.get();
        } else {
            auto made = std::make_unique<Plan>(make(text));
            bytes_ += kMemoEntryBytes + TextBytes(text) + made->bytes;
            plan = plans_.emplace(text, std::move(made)).first->second.get();
        }
        recent.text = text;
        recent.characters = recent.text.constData();
        recent.plan = plan;
        return *plan;
    }

    size_t count() const { return plans_.size(); }
    void clear() {
        recent_.fill(Recent());
        plans_.clear();
    }

private:
    struct Recent {
        QString text;
        const QChar* characters = nullptr;
        const Plan* plan = nullptr;
    };
    std::array<Recent, 128> recent_;
    std::unordered_map<QString, std::unique_ptr<Plan>, TextHash> plans_;
    size_t& bytes_;
};
