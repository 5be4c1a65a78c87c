// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ulmetra::ui {

// What a copy-painted control's cache did, for its tests and its benchmark.
struct LookCacheCounts
{
    int hits = 0;     // a look found in the cache
    int matched = 0;  // a new look that the style draws as one already kept: its entry shared
    int learnt = 0;   // a new look learnt from the style
};

// A copy-painted control's cache of what it learnt, by look.
//
// Key: everything the control's pixels depend on besides its value or text (its Look). Entry: the
// pictures learnt for it, shared between keys the style draws alike (the bar hovered or not, say).
// It keeps the Capacity looks used last: a run meets a few again and again (active and inactive,
// hovered and not, the bar in its floating window), and an entry is released with its last key.
template<typename Key, typename Entry, size_t Capacity> class LookCache
{
public:
    // The entry of key, which becomes the one used last; null on a miss.
    std::shared_ptr<Entry> find(const Key &key)
    {
        const auto found = std::find_if(m_keys.begin(), m_keys.end(),
                                        [&](const auto &kept) { return kept.first == key; });
        if (found == m_keys.end())
            return nullptr;
        std::rotate(m_keys.begin(), found, found + 1);
        ++m_counts.hits;
        return m_keys.front().second;
    }

    // The entry of key, as it is; null on a miss.
    std::shared_ptr<Entry> peek(const Key &key) const
    {
        const auto found = std::find_if(m_keys.begin(), m_keys.end(),
                                        [&](const auto &kept) { return kept.first == key; });
        return found == m_keys.end() ? nullptr : found->second;
    }

    // An entry kept for another key that accepts is true of, the one used last first.
    std::shared_ptr<Entry> findKept(const std::function<bool(const Key &, Entry &)> &accepts)
    {
        for (auto &[key, entry] : m_keys) {
            if (accepts(key, *entry))
                return entry;
        }
        return nullptr;
    }

    // Keeps entry for key; matched: an entry already kept for another key.
    void insert(const Key &key, std::shared_ptr<Entry> entry, bool matched)
    {
        ++(matched ? m_counts.matched : m_counts.learnt);
        m_keys.insert(m_keys.begin(), {key, std::move(entry)});
        if (m_keys.size() > Capacity)
            m_keys.pop_back();
    }

    // Forgets every entry: the style, palette, font or scale changed.
    void invalidate() { m_keys.clear(); }

    const LookCacheCounts &counts() const { return m_counts; }
    size_t size() const { return m_keys.size(); }

private:
    std::vector<std::pair<Key, std::shared_ptr<Entry>>> m_keys;  // the one used last first
    LookCacheCounts m_counts;
};

}  // namespace ulmetra::ui
