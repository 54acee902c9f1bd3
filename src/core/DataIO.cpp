/*
 * Keeps pointer, size and ownership flag in step: new contents are taken only after clear() has
 * released the old ones, and a move leaves its source empty and not owning, so an array is freed
 * once.
 */
#include "core/DataIO.h"

#include <new>

DataIO::DataIO(DataIO&& other) noexcept : data(other.data), size(other.size), notOwned(other.notOwned) {
    other.data = nullptr;
    other.size = 0;
    other.notOwned = true;
}

DataIO& DataIO::operator=(DataIO&& other) noexcept {
    // Without this test, clear() would free the very bytes about to be taken.
    if (this != &other) {
        clear();
        data = other.data;
        size = other.size;
        notOwned = other.notOwned;
        other.data = nullptr;
        other.size = 0;
        other.notOwned = true;
    }
    return *this;
}

DataIO::~DataIO() { clear(); }

void DataIO::clear() {
    if (!notOwned) delete[] data;
    data = nullptr;
    size = 0;
    notOwned = true;
}

bool DataIO::allocate(std::uint32_t byteCount) {
    clear();
    if (byteCount == 0) return true;
    // The trailing () zeroes the array, and nothrow turns a failed allocation into null.
    unsigned char* bytes = new (std::nothrow) unsigned char[byteCount]();
    if (bytes == nullptr) return false;
    data = bytes;
    size = byteCount;
    notOwned = false;
    return true;
}

void DataIO::borrow(const void* bytes, std::uint32_t byteCount) {
    clear();
    // The buffer never writes through a borrowed pointer; the cast only lets it share the one field.
    data = static_cast<unsigned char*>(const_cast<void*>(bytes));
    size = bytes == nullptr ? 0 : byteCount;
}
