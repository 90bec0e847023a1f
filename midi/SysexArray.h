// SPDX-License-Identifier: GPL-3.0-or-later
// The received system-exclusive bytes in arrival order, kept in fixed-size blocks.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

// Growing never copies what is held, so an append costs the same at 1 GiB as at 1 KiB (a doubling
// array copied half a gigabyte on the window's thread while the input's rings filled). The bytes
// are read by offset; they are not one contiguous array.
class SysexArray {
public:
    static constexpr qsizetype BlockSize = qsizetype(1) << 20;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = char;

        const_iterator() = default;
        const_iterator(const SysexArray* bytes, qsizetype at) : m_bytes(bytes), m_at(at) {}
        char operator*() const { return (*m_bytes)[size_t(m_at)]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return {m_bytes, m_at++}; }
        const_iterator operator+(qsizetype count) const { return {m_bytes, m_at + count}; }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        const SysexArray* m_bytes = nullptr;
        qsizetype m_at = 0;
    };

    SysexArray() = default;
    SysexArray(std::initializer_list<char> bytes) : SysexArray(bytes.begin(), bytes.end()) {}
    template <typename Iterator>
    SysexArray(Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            push_back(char(*first));
    }
    SysexArray(SysexArray&&) noexcept = default;
    SysexArray& operator=(SysexArray&&) noexcept = default;
    // A store of a gigabyte is never copied by accident.
    SysexArray(const SysexArray&) = delete;
    SysexArray& operator=(const SysexArray&) = delete;

    void push_back(char byte)
    {
        const qsizetype inBlock = m_size % BlockSize;
        if (inBlock == 0)
            // Uninitialised on purpose: pages are touched only as bytes arrive.
            m_blocks.push_back(std::make_unique_for_overwrite<Block>());
        (*m_blocks.back())[size_t(inBlock)] = byte;
        ++m_size;
    }
    size_t size() const { return size_t(m_size); }
    bool empty() const { return m_size == 0; }
    // The bytes the blocks held now hold without another block.
    size_t capacity() const { return m_blocks.size() * size_t(BlockSize); }
    char operator[](size_t offset) const { return (*m_blocks[offset / size_t(BlockSize)])[offset % size_t(BlockSize)]; }
    char back() const { return (*this)[size_t(m_size - 1)]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    // The bytes from `offset` up to the end of their block, at most `count` of them: one contiguous piece.
    const char* piece(qsizetype offset, qsizetype& count) const
    {
        count = std::min(count, BlockSize - offset % BlockSize);
        return m_blocks[size_t(offset / BlockSize)]->data() + offset % BlockSize;
    }
    // Copies the `count` bytes from `offset` to `out`; they must lie within size().
    void read(qsizetype offset, qsizetype count, char* out) const
    {
        while (count > 0) {
            qsizetype length = count;
            const char* bytes = piece(offset, length);
            std::copy(bytes, bytes + length, out);
            offset += length;
            out += length;
            count -= length;
        }
    }

    friend bool operator==(const SysexArray& a, const SysexArray& b)
    {
        if (a.m_size != b.m_size)
            return false;
        for (qsizetype i = 0; i < a.m_size; ++i)
            if (a[size_t(i)] != b[size_t(i)])
                return false;
        return true;
    }

private:
    using Block = std::array<char, BlockSize>;

    std::vector<std::unique_ptr<Block>> m_blocks;
    qsizetype m_size = 0;
};
