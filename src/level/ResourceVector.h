#pragma once

#include <rapidjson/document.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "data/JsonMembers.h"

// The list of a level's element records of one kind, in file order. It holds exactly one reference to
// each element, never a null pointer, and releases them from first to last when destroyed.
//
// Reading a list: unless the member read is an array with at least one element, the list stays empty. Each
// array element that is an object becomes a record (elements of another JSON type are skipped); a
// record whose name equals an earlier one's replaces it and moves to the end.
template <typename T>
class ResourceVector {
public:
    using Allocator = rapidjson::Document::AllocatorType;

    ResourceVector() = default;
    ResourceVector(const ResourceVector&) = delete;
    ResourceVector& operator=(const ResourceVector&) = delete;
    virtual ~ResourceVector() { clear(); }

    // `array` is the member the record found for the list's key (JsonMembers::readFields), null when none.
    void read(const rapidjson::Value* array) {
        if (array == nullptr || !array->IsArray() || array->Empty()) return;
        if (items_.size() + array->Size() <= kDirectCompareLimit) {
            // A few path segments: each record joins the list as it is made.
            for (const rapidjson::Value& element : array->GetArray()) {
                if (!element.IsObject()) continue;
                if (T* record = new (std::nothrow) T(element)) appendDirect(record);
            }
            return;
        }
        std::vector<T*> incoming;
        incoming.reserve(array->Size());
        for (const rapidjson::Value& element : array->GetArray()) {
            if (!element.IsObject()) continue;
            T* record = new (std::nothrow) T(element);
            if (record != nullptr) incoming.push_back(record);
        }
        merge(incoming);
    }

    // Adds `record` (taking over the caller's reference), replacing an element of the same name.
    void append(T* record) {
        std::vector<T*> incoming{record};
        merge(incoming);
    }

    // Adds the list under `key`: an array of one object per element, each filled by its own writer.
    virtual void writeDataToJson(rapidjson::Value& value, Allocator& allocator, const char* key) const {
        rapidjson::Value array(rapidjson::kArrayType);
        array.Reserve(static_cast<rapidjson::SizeType>(items_.size()), allocator);
        for (const T* record : items_) {
            rapidjson::Value object(rapidjson::kObjectType);
            record->writeDataToJson(object, allocator);
            array.PushBack(object, allocator);
        }
        value.AddMember(rapidjson::StringRef(key), array, allocator);
    }

    void clear() {
        for (T* record : items_) record->release();
        items_.clear();
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* operator[](std::size_t index) const { return items_[index]; }
    T* at(std::size_t index) const { return index < items_.size() ? items_[index] : nullptr; }
    typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return items_.end(); }

private:
    // Appends `incoming` in order, each replacing the element of its name. A name index keeps a level
    // with thousands of elements linear: replaced slots are left empty and closed up once at the end.
    // Short lists (an element's few path segments) compare names directly rather than build one.
    void merge(const std::vector<T*>& incoming) {
        items_.reserve(items_.size() + incoming.size());
        if (items_.size() + incoming.size() <= kDirectCompareLimit) {
            for (T* record : incoming) appendDirect(record);
            return;
        }
        // Open addressing over item positions (+1, 0 for a free cell), at most half full. A cell always
        // holds a live item: a replaced item's cell is taken over by the record replacing it.
        std::size_t cells = 1;
        while (cells < 2 * (items_.size() + incoming.size())) cells <<= 1;
        const std::size_t mask = cells - 1;
        std::vector<std::size_t> table(cells, 0);
        auto cellOf = [&](const std::string& name) -> std::size_t& {
            std::size_t cell = std::hash<std::string_view>{}(name) & mask;
            while (table[cell] != 0 && items_[table[cell] - 1]->name != name) cell = (cell + 1) & mask;
            return table[cell];
        };
        for (std::size_t i = 0; i < items_.size(); ++i) cellOf(items_[i]->name) = i + 1;
        bool replaced = false;
        for (T* record : incoming) {
            std::size_t& cell = cellOf(record->name);
            if (cell != 0) {
                items_[cell - 1]->release();
                items_[cell - 1] = nullptr;
                replaced = true;
            }
            items_.push_back(record);
            cell = items_.size();
        }
        if (replaced) items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
    }

    // Appends `record`, replacing the element of its name found by comparing every name.
    void appendDirect(T* record) {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if ((*it)->name != record->name) continue;
            (*it)->release();
            items_.erase(it);
            break;
        }
        items_.push_back(record);
    }

    static constexpr std::size_t kDirectCompareLimit = 8;

    std::vector<T*> items_;
};
