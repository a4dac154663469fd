/*
 * Implements the out-of-line parts of UnitText and TextArena. A UnitText's last byte tags its
 * form: up to 15 bytes in place, a malloc'd block it owns, or a pointer into an arena. Every edit
 * builds the whole new text and assigns it back. TextArena hands out NUL-ended copies from 64 KiB
 * blocks chained backward through previous. Prime stocks a second chain of spare blocks for later
 * Keep calls, and Adopt moves one arena's blocks into another.
 */
#include "core/unit_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace dyd {

// Assign writes over the union without freeing anything, so it runs only on a text with nothing to
// free: a new one, or one just released.
void UnitText::Assign(std::string_view text) {
    if (text.size() <= kInlineCapacity) {
        if (!text.empty()) {
            std::memcpy(bytes_, text.data(), text.size());
        }
        // The tag is 15 - size, so a 3-byte text gets tag 12, and a 15-byte text gets tag 0, which
        // is also its closing NUL.
        SetInlineSize(text.size());
        return;
    }
    // heap_.size is 32 bits wide, so any longer length is refused before it could be cut short.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("text too long");
    }
    // One byte more for the NUL that c_str promises.
    auto* data = static_cast<char*>(std::malloc(text.size() + 1));
    if (data == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    heap_.data = data;
    heap_.size = static_cast<std::uint32_t>(text.size());
    // The tag shares storage with heap_, so it is set after heap_'s members are written.
    bytes_[15] = static_cast<char>(kOnHeap);
}

// Only owned blocks come here; kept texts are freed with their arena's blocks.
void UnitText::FreeHeap() noexcept { std::free(heap_.data); }

// The source is left with no blocks, so its destructor frees nothing that moved.
TextArena::TextArena(TextArena&& other) noexcept
    : last_(std::exchange(other.last_, nullptr)),
      primed_(std::exchange(other.primed_, nullptr)),
      next_(std::exchange(other.next_, nullptr)),
      left_(std::exchange(other.left_, 0)),
      held_(std::exchange(other.held_, 0)) {}

TextArena& TextArena::operator=(TextArena&& other) noexcept {
    if (this != &other) {
        // The target's own blocks go first, along with any texts still pointing into them.
        Clear();
        last_ = std::exchange(other.last_, nullptr);
        primed_ = std::exchange(other.primed_, nullptr);
        next_ = std::exchange(other.next_, nullptr);
        left_ = std::exchange(other.left_, 0);
        held_ = std::exchange(other.held_, 0);
    }
    return *this;
}

// When the text and its NUL do not fit, the rest of the current block is left unused. A spare
// primed block is taken if the text fits in one; otherwise a block of max(kBlock, needed + header)
// is malloc'd. A 100 KiB text gets a block of exactly its size, leaving left_ at 0.
std::string_view TextArena::Keep(std::string_view text) {
    const std::size_t needed = text.size() + 1;
    if (needed > left_) {
        Block* block = nullptr;
        std::size_t bytes = kBlock;
        if (primed_ != nullptr && needed + sizeof(Block) <= kBlock) {
            block = primed_;
            primed_ = block->previous;
        } else {
            bytes = std::max(kBlock, needed + sizeof(Block));
            block = static_cast<Block*>(std::malloc(bytes));
            if (block == nullptr) {
                throw std::bad_alloc();
            }
            // Primed blocks were counted by Prime, so only fresh ones add here.
            held_ += bytes;
        }
        block->previous = last_;
        last_ = block;
        // Texts start right after the block's header.
        next_ = reinterpret_cast<char*>(block + 1);
        left_ = bytes - sizeof(Block);
    }
    char* at = next_;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    next_ += needed;
    left_ -= needed;
    return {at, text.size()};
}

// The loop counts the room already left in the current block. With left_ 0, an 8-byte header and
// bytes 200000, usable room per block is 65272. Room grows 0, 65272, 130544, 195816, 261088, so
// four blocks are taken.
void TextArena::Prime(std::size_t bytes) {
    // A text never spans two blocks, so each block may leave a text's worth unused.
    constexpr std::size_t kUsable = kBlock - sizeof(Block) - 256;
    for (std::size_t room = left_; room < bytes; room += kUsable) {
        auto* block = static_cast<Block*>(std::malloc(kBlock));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        block->previous = primed_;
        primed_ = block;
        held_ += kBlock;
    }
}

void TextArena::Adopt(TextArena&& other) noexcept {
    if (this == &other) {
        return;
    }
    // Other's spare blocks are freed rather than taken, and held_ is lowered by what Prime added
    // for them.
    if (other.primed_ != nullptr) {
        for (Block* block = other.primed_; block != nullptr; block = block->previous) {
            other.held_ -= kBlock;
        }
        FreeBlocks(std::exchange(other.primed_, nullptr));
    }
    if (other.last_ != nullptr) {
        // With no block in use here, other's current block and its free room become this arena's.
        if (last_ == nullptr) {
            last_ = other.last_;
            next_ = other.next_;
            left_ = other.left_;
        } else {
            // Behind this arena's block in use, which goes on filling.
            Block* oldest = other.last_;
            // Other's oldest block is linked to the rest of this chain, so every block stays
            // reachable for FreeBlocks.
            while (oldest->previous != nullptr) {
                oldest = oldest->previous;
            }
            oldest->previous = last_->previous;
            last_->previous = other.last_;
        }
    }
    held_ += other.held_;
    other.last_ = nullptr;
    other.next_ = nullptr;
    other.left_ = 0;
    other.held_ = 0;
}

void TextArena::FreeBlocks(Block* last) noexcept {
    while (last != nullptr) {
        Block* previous = last->previous;
        std::free(last);
        last = previous;
    }
}

void TextArena::Clear() noexcept {
    // Every text kept in either chain is gone after this.
    FreeBlocks(std::exchange(last_, nullptr));
    FreeBlocks(std::exchange(primed_, nullptr));
    next_ = nullptr;
    left_ = 0;
    held_ = 0;
}

// A short text lands here only when this text is external; the plain assignment releases it first.
void UnitText::AssignKeptElsewhere(std::string_view text, TextArena& arena) {
    if (text.size() <= kInlineCapacity) {
        *this = text;
        return;
    }
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("text too long");
    }
    // The copy is made before Release, since text may lie in this text's own heap block.
    const std::string_view kept = arena.Keep(text);
    Release();
    heap_.data = const_cast<char*>(kept.data());
    heap_.size = static_cast<std::uint32_t>(kept.size());
    bytes_[15] = static_cast<char>(kKept);
}

void UnitText::ShareKept(const UnitText& other) {
    if (other.kept()) {
        Release();
        // Pointer and size are copied, so both texts read the same arena bytes.
        std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    } else {
        *this = other;
    }
}

// Takes other's text: an owned or in-place text moves as it is, a kept one is copied, since this
// text may outlive the arena.
void UnitText::TakeFrom(UnitText& other) {
    if (other.kept()) {
        Assign(other.view());
    } else {
        // The owned block changes hands, and other is then reset without a Release so the block is
        // not freed twice.
        std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    }
    other.SetInlineSize(0);
}

UnitText::UnitText(UnitText&& other) noexcept { TakeFrom(other); }

UnitText& UnitText::operator=(const UnitText& other) {
    if (this != &other) {
        *this = other.view();
    }
    return *this;
}

UnitText& UnitText::operator=(UnitText&& other) noexcept {
    if (this != &other) {
        Release();
        TakeFrom(other);
    }
    return *this;
}

// The result is stored in place or on the heap by its new length, so an edited kept text becomes
// an owned one.
UnitText& UnitText::operator=(std::string_view text) {
    // The text may lie inside this one: it is copied before the old one goes.
    UnitText fresh(text);
    return *this = std::move(fresh);
}

void UnitText::clear() noexcept {
    Release();
    SetInlineSize(0);
}

UnitText& UnitText::operator+=(std::string_view tail) {
    std::string joined(view());
    joined += tail;
    return *this = std::string_view(joined);
}

UnitText& UnitText::erase(std::size_t from, std::size_t count) {
    std::string changed(view());
    changed.erase(from, count);
    return *this = std::string_view(changed);
}

UnitText& UnitText::insert(std::size_t at, std::string_view text) {
    std::string changed(view());
    changed.insert(at, text);
    return *this = std::string_view(changed);
}

UnitText& UnitText::replace(std::size_t from, std::size_t count, std::string_view text) {
    std::string changed(view());
    changed.replace(from, count, text);
    return *this = std::string_view(changed);
}

void UnitText::resize(std::size_t count, char fill) {
    std::string changed(view());
    changed.resize(count, fill);
    *this = std::string_view(changed);
}

namespace {

// One reserve, so the joined text is allocated once.
std::string Join(std::string_view a, std::string_view b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a);
    joined.append(b);
    return joined;
}

}  // namespace

std::string operator+(const UnitText& a, const UnitText& b) { return Join(a.view(), b.view()); }
std::string operator+(const UnitText& a, std::string_view b) { return Join(a.view(), b); }
std::string operator+(std::string_view a, const UnitText& b) { return Join(a, b.view()); }
std::string operator+(const UnitText& a, const std::string& b) { return Join(a.view(), b); }
std::string operator+(const std::string& a, const UnitText& b) { return Join(a, b.view()); }
// The left string's buffer is reused instead of a new one.
std::string operator+(std::string&& a, const UnitText& b) {
    a.append(b.view());
    return std::move(a);
}
std::string operator+(const UnitText& a, const char* b) { return Join(a.view(), b); }
std::string operator+(const char* a, const UnitText& b) { return Join(a, b.view()); }
std::string operator+(const UnitText& a, char b) { return Join(a.view(), std::string_view(&b, 1)); }
std::string operator+(char a, const UnitText& b) { return Join(std::string_view(&a, 1), b.view()); }

std::ostream& operator<<(std::ostream& out, const UnitText& text) {
    return out << text.view();
}

}  // namespace dyd
