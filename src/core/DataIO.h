#pragma once

#include <cstdint>

// A byte buffer handed to and from the coder service: a pointer, a byte count and whether the buffer
// owns its bytes. An owning buffer holds an array from `new[]` and frees it; a borrowed one only points.
// Moving hands the bytes over; copying is not allowed, so an owned array always has exactly one owner.
struct DataIO {
    unsigned char* data = nullptr;
    std::uint32_t size = 0;
    bool notOwned = true;

    DataIO() = default;
    DataIO(const DataIO&) = delete;
    DataIO& operator=(const DataIO&) = delete;
    DataIO(DataIO&& other) noexcept;
    DataIO& operator=(DataIO&& other) noexcept;
    ~DataIO();

    // Frees an owned array (a borrowed one is only forgotten) and leaves {null, 0, not owned}.
    void clear();
    // Releases what the buffer held and gives it a new owned array of `byteCount` bytes (zeroed).
    // Answers false, with the buffer left empty, when the bytes cannot be allocated.
    bool allocate(std::uint32_t byteCount);
    // Releases what the buffer held and points it at bytes it does not own.
    void borrow(const void* bytes, std::uint32_t byteCount);
};
