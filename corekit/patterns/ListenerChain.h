// ListenerChain<R(Args...)>: the ordered listeners of a message, a value, an activity or an
// attempt. The list itself never changes; every change builds a new one and swaps it in, so a call
// walks the list stored when it began. Depends on Callback.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "corekit/patterns/Callback.h"

// Contents
//   Snapshot        the list as stored at one moment: walk it, call it, ask it
//   Making one      empty, one entry, several
//   Changing        Add, Remove, Clear, assignment
//   Calling         Current, operator()
//
// Adding appends, duplicates included; removing takes out the last entry equal to the given one.
// Changes swap the stored list with a compare-and-swap, so changes from several threads are all
// kept and a call on another thread walks a complete list, the old one or the new one. Entries
// that hold engine objects belong to the main thread, like every Ref.
template <class Signature> class ListenerChain;

template <class R, class... Args> class ListenerChain<R(Args...)> {
    using Entries = std::vector<Callback<R(Args...)>>;

public:
    using Entry = Callback<R(Args...)>;

    // ---- Snapshot ---------------------------------------------------------------------------
    // One stored list. It stays valid and unchanged whatever happens to the chain meanwhile.
    class Snapshot {
    public:
        Snapshot() = default;

        bool Empty() const { return !entries_; }
        size_t Size() const { return entries_ ? entries_->size() : 0; }
        const Entry* begin() const { return entries_ ? entries_->data() : nullptr; }
        const Entry* end() const { return entries_ ? entries_->data() + entries_->size() : nullptr; }

        // Calls every entry, first added first, each with the same arguments. An entry that throws
        // ends the call and the exception passes on. With a result, returns the last entry's result
        // (none for an empty list).
        auto operator()(const Args&... args) const {
            if constexpr (std::is_void_v<R>) {
                for (const Entry& e : *this)
                    e(args...);
            } else {
                static_assert(std::is_object_v<R>, "a chain with results returns them by value");
                std::optional<R> last;
                for (const Entry& e : *this)
                    last.emplace(e(args...));
                return last;
            }
        }

        // Asks every entry in turn, first added first, until one answers false: true when none
        // does, so an empty list approves. Entries after a refusal are not asked.
        bool Approves(const Args&... args) const requires std::is_same_v<R, bool> {
            for (const Entry& e : *this)
                if (!e(args...)) return false;
            return true;
        }

    private:
        friend class ListenerChain;
        explicit Snapshot(std::shared_ptr<const Entries> entries) : entries_(std::move(entries)) {}
        std::shared_ptr<const Entries> entries_; // null when empty
    };

    // ---- Making one -------------------------------------------------------------------------
    ListenerChain() = default;
    ListenerChain(std::nullptr_t) {}
    // A chain of one entry (empty when `entry` is).
    ListenerChain(Entry entry) { Add(std::move(entry)); }
    // A chain of one callable, converted as Callback converts it.
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, ListenerChain> && !std::is_same_v<std::decay_t<F>, Entry> &&
             !std::is_same_v<std::decay_t<F>, std::nullptr_t> && std::is_constructible_v<Entry, F>)
        // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): the requires-clause excludes ListenerChain
        ListenerChain(F&& callable)
        : ListenerChain(Entry(std::forward<F>(callable))) {}
    // Several entries in order; empty ones are left out.
    ListenerChain(std::initializer_list<Entry> entries) {
        Entries list;
        for (const Entry& e : entries)
            if (e) list.push_back(e);
        if (!list.empty()) entries_.store(std::make_shared<const Entries>(std::move(list)));
    }

    // A copy holds the list stored at the time of copying; later changes to either are its own.
    ListenerChain(const ListenerChain& other) : entries_(other.entries_.load()) {}
    ListenerChain& operator=(const ListenerChain& other) {
        if (this != &other) entries_.store(other.entries_.load());
        return *this;
    }

    // ---- Changing ---------------------------------------------------------------------------
    // Appends `entry`; an empty one changes nothing.
    void Add(Entry entry) {
        if (!entry) return;
        Replace([&](const Entries* old) -> Change {
            auto next = old ? std::make_shared<Entries>(*old) : std::make_shared<Entries>();
            next->push_back(entry);
            return next;
        });
    }

    // Takes out the last entry equal to `entry`; nothing when there is none.
    void Remove(const Entry& entry) {
        Replace([&](const Entries* old) -> Change {
            if (!old) return std::nullopt;
            for (size_t i = old->size(); i-- > 0;) {
                if (!((*old)[i] == entry)) continue;
                if (old->size() == 1) return std::shared_ptr<Entries>(); // empty, as at creation
                auto next = std::make_shared<Entries>();
                next->reserve(old->size() - 1);
                next->insert(next->end(), old->begin(), old->begin() + static_cast<std::ptrdiff_t>(i));
                next->insert(next->end(), old->begin() + static_cast<std::ptrdiff_t>(i) + 1, old->end());
                return next;
            }
            return std::nullopt;
        });
    }

    void Clear() { entries_.store(nullptr); }

    // ---- Calling ----------------------------------------------------------------------------
    // The list stored now.
    Snapshot Current() const { return Snapshot(entries_.load(std::memory_order_acquire)); }
    bool Empty() const { return Current().Empty(); }

    // Current()(args...): walks the list stored when the call began.
    auto operator()(const Args&... args) const { return Current()(args...); }

private:
    // The next list (null for empty), or none to leave the stored one as it is.
    using Change = std::optional<std::shared_ptr<Entries>>;

    // Builds the next list from the one read and swaps it in only if that one is still stored.
    template <class Build> void Replace(Build build) {
        std::shared_ptr<const Entries> old = entries_.load(std::memory_order_acquire);
        for (;;) {
            Change next = build(old.get());
            if (!next) return;
            if (entries_.compare_exchange_weak(old, std::shared_ptr<const Entries>(std::move(*next)),
                                               std::memory_order_acq_rel, std::memory_order_acquire))
                return;
        }
    }

    std::atomic<std::shared_ptr<const Entries>> entries_; // null when empty
};
