#include "platform/assets/JsonPrefetch.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/JsonFile.h"

namespace Engine {
namespace {

// The one running prefetch; guarded by activeMutex.
std::mutex activeMutex;
JsonPrefetch* active = nullptr;

} // namespace

JsonPrefetch::JsonPrefetch(const std::vector<std::string>& paths, int32_t workers) {
    namespace fs = std::filesystem;
    for (const std::string& folder : paths) {
        std::error_code ec;
        fs::path root;
        try {
            root = AssetPaths::Resolve(folder);
        } catch (const std::exception&) {
            continue;
        }
        std::vector<fs::path> files;
        if (fs::is_regular_file(root, ec)) {
            files.push_back(root);
        } else {
            for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
                if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
            }
            std::sort(files.begin(), files.end()); // the same order every start
        }
        for (const fs::path& file : files) {
            const fs::path key = file.lexically_normal();
            if (index_.count(key)) continue;
            index_[key] = entries_.size();
            entries_.emplace_back().path =
                file == root ? folder : folder + "/" + file.lexically_relative(root).generic_string();
        }
    }
    workers = std::min(workers, static_cast<int32_t>(entries_.size()));
    try {
        for (int32_t i = 0; i < workers; ++i)
            threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked: the callers read what they do not reach.
    }
    std::lock_guard lock(activeMutex);
    if (!active) active = this;
}

JsonPrefetch::~JsonPrefetch() {
    {
        std::lock_guard lock(activeMutex);
        if (active == this) active = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        next_ = entries_.size(); // nobody waits for the rest any more
    }
    for (std::thread& t : threads_)
        t.join();
}

void JsonPrefetch::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        while (next_ < entries_.size() && entries_[next_].state != State::Queued)
            ++next_;
        if (next_ >= entries_.size()) return;
        Entry& entry = entries_[next_++];
        entry.state = State::Parsing;
        lock.unlock();
        std::optional<nlohmann::json> document;
        try {
            document = JsonFile::ReadFromDisk(entry.path);
        } catch (const std::exception&) {
            // The caller's own read reports it.
        }
        lock.lock();
        if (entry.forgone) {
            entry.state = State::Gone;
            parsed_.notify_all();
            lock.unlock();
            document.reset(); // freed here, not by the thread that starts the game
            lock.lock();
            continue;
        }
        entry.document = std::move(document);
        entry.state = State::Done;
        parsed_.notify_all();
    }
}

std::optional<nlohmann::json> JsonPrefetch::Take(const std::filesystem::path& file) {
    std::lock_guard activeLock(activeMutex);
    JsonPrefetch* p = active;
    if (!p) return std::nullopt;
    std::unique_lock lock(p->mutex_);
    const auto found = p->index_.find(file.lexically_normal());
    if (found == p->index_.end()) return std::nullopt;
    Entry& entry = p->entries_[found->second];
    if (entry.state == State::Queued || entry.state == State::Gone) {
        entry.state = State::Gone;
        return std::nullopt;
    }
    p->parsed_.wait(lock, [&] { return entry.state != State::Parsing; });
    if (entry.state == State::Gone) return std::nullopt; // forgone while it was parsed
    entry.state = State::Gone;
    return std::move(entry.document);
}

std::optional<nlohmann::json> JsonPrefetch::Forgo(const std::filesystem::path& file) {
    std::lock_guard activeLock(activeMutex);
    JsonPrefetch* p = active;
    if (!p) return std::nullopt;
    std::lock_guard lock(p->mutex_);
    const auto found = p->index_.find(file.lexically_normal());
    if (found == p->index_.end()) return std::nullopt;
    Entry& entry = p->entries_[found->second];
    switch (entry.state) {
    case State::Queued:
        entry.state = State::Gone;
        return std::nullopt;
    case State::Parsing:
        entry.forgone = true;
        return std::nullopt;
    case State::Done:
        entry.state = State::Gone;
        return std::move(entry.document);
    case State::Gone:
        break;
    }
    return std::nullopt;
}

} // namespace Engine
