#pragma once

#include <rapidjson/document.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/JsonMembers.h"

// The list of a level's element records of one kind, in file order. It holds exactly one reference to
// each element, never a null pointer, and releases them from first to last when destroyed.
//
// Reading a list: unless the key holds an array with at least one element, the list stays empty. Each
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

    void read(const rapidjson::Value& object, const char* key) {
        const rapidjson::Value* array = JsonMembers::find(object, key);
        if (array == nullptr || !array->IsArray() || array->Empty()) return;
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
    void merge(const std::vector<T*>& incoming) {
        std::unordered_map<std::string_view, std::size_t> slotByName;
        slotByName.reserve(items_.size() + incoming.size());
        for (std::size_t i = 0; i < items_.size(); ++i) slotByName[items_[i]->name] = i;
        items_.reserve(items_.size() + incoming.size());
        bool replaced = false;
        for (T* record : incoming) {
            auto found = slotByName.find(record->name);
            if (found != slotByName.end()) {
                // The key views the name of the record released here: take it out before the release.
                const std::size_t slot = found->second;
                slotByName.erase(found);
                items_[slot]->release();
                items_[slot] = nullptr;
                replaced = true;
            }
            slotByName.emplace(record->name, items_.size());
            items_.push_back(record);
        }
        if (replaced) items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
    }

    std::vector<T*> items_;
};
