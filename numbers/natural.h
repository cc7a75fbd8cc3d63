// A whole number of at most Bits bits, in 32-bit limbs on the stack from the least
// significant, for the exact conversions (exactDecimal.cpp) and the slow path of power
// (powerSlow.cpp). Nothing is allocated: the room is fixed by the type, and each user
// sizes it for the largest number it forms, with its reason beside the size. A limb past
// the room would be dropped rather than written out of bounds.
//
// Only the limbs up to the most significant nonzero one are kept and visited, so that
// small numbers cost little in a large room. Every result is exact, except where an
// operation says it truncates, and depends on nothing but the operands.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace tarsk {

template <int Bits>
class Natural {
public:
    static constexpr int room = (Bits + 31) / 32;

    Natural() = default;

    // Copies visit only the limbs in use.
    Natural(const Natural& other) { *this = other; }

    Natural& operator=(const Natural& other)
    {
        size_ = other.size_;
        std::copy(other.limbs_, other.limbs_ + size_, limbs_);
        return *this;
    }

    explicit Natural(std::uint64_t value)
    {
        for (; value != 0; value >>= 32)
            push(static_cast<std::uint32_t>(value));
    }

    bool isZero() const { return size_ == 0; }

    // The number of bits up to the most significant 1, 0 for zero.
    int bitLength() const
    {
        return size_ == 0 ? 0 : 32 * (size_ - 1) + std::bit_width(limbs_[size_ - 1]);
    }

    // The bits from position first on, as many as a uint64 holds.
    std::uint64_t bitsFrom(int first) const
    {
        const int index = first / 32;
        const int offset = first % 32;
        const std::uint64_t low = limb(index) | std::uint64_t{limb(index + 1)} << 32;
        const std::uint64_t high = limb(index + 2);
        return offset == 0 ? low : low >> offset | high << (64 - offset);
    }

    // this = this * factor + addend
    void multiplyAdd(std::uint32_t factor, std::uint32_t addend = 0)
    {
        std::uint64_t carry = addend;
        for (int i = 0; i < size_; ++i) {
            carry += std::uint64_t{limbs_[i]} * factor;
            limbs_[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0)
            push(static_cast<std::uint32_t>(carry));
    }

    // this = this * factor, for a factor of up to 64 bits
    void multiplyWide(std::uint64_t factor)
    {
        Natural high = *this;
        multiplyAdd(static_cast<std::uint32_t>(factor));
        high.multiplyAdd(static_cast<std::uint32_t>(factor >> 32));
        high.shiftLeft(32);
        add(high);
    }

    // this = this * base^exponent, in factors that each fit a limb
    void multiplyByPower(std::uint32_t base, int exponent)
    {
        while (exponent > 0) {
            std::uint32_t factor = 1;
            for (; exponent > 0 && factor <= UINT32_MAX / base; --exponent)
                factor *= base;
            multiplyAdd(factor);
        }
    }

    // this = this / divisor, truncated; returns the remainder
    std::uint32_t divide(std::uint32_t divisor)
    {
        std::uint64_t rest = 0;
        for (int i = size_ - 1; i >= 0; --i) {
            rest = rest << 32 | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(rest / divisor);
            rest %= divisor;
        }
        trim();
        return static_cast<std::uint32_t>(rest);
    }

    // this = this * 2^bits, the limbs moved from the top down so that none is read
    // after it has been written
    void shiftLeft(int bits)
    {
        if (size_ == 0 || bits <= 0)
            return;
        const int limbShift = bits / 32;
        const int bitShift = bits % 32;
        // Limb j of the result from limbs j - limbShift and the one below it, up to the
        // room's last.
        for (int j = std::min(size_ + limbShift, room - 1); j >= limbShift; --j) {
            const int i = j - limbShift;
            const std::uint64_t high = i < size_ ? limbs_[i] : 0;
            const std::uint64_t low = i > 0 && bitShift != 0 ? limbs_[i - 1] >> (32 - bitShift) : 0;
            limbs_[j] = static_cast<std::uint32_t>(high << bitShift | low);
        }
        std::fill(limbs_, limbs_ + std::min(limbShift, room), 0u);
        size_ = std::min(size_ + limbShift + 1, room);
        trim();
    }

    // this = this / 2^bits, truncated
    void shiftRight(int bits)
    {
        if (bits <= 0)
            return;
        const int limbShift = bits / 32;
        const int bitShift = bits % 32;
        if (limbShift >= size_) {
            size_ = 0;
            return;
        }
        const int kept = size_ - limbShift;
        for (int i = 0; i < kept; ++i) {
            const std::uint64_t low = limbs_[i + limbShift];
            const std::uint64_t high = i + limbShift + 1 < size_ ? limbs_[i + limbShift + 1] : 0;
            limbs_[i] = static_cast<std::uint32_t>((high << 32 | low) >> bitShift);
        }
        size_ = kept;
        trim();
    }

    // this = this mod 2^bits: the bits below position bits
    void keepLow(int bits)
    {
        const int limbs = bits / 32;
        if (limbs >= size_)
            return;
        const int bitShift = bits % 32;
        limbs_[limbs] &= bitShift == 0 ? 0u : (std::uint32_t{1} << bitShift) - 1;
        size_ = limbs + 1;
        trim();
    }

    // this = this + other
    void add(const Natural& other)
    {
        const int longer = std::max(size_, other.size_);
        std::uint64_t carry = 0;
        for (int i = 0; i < longer; ++i) {
            carry += std::uint64_t{limb(i)} + other.limb(i);
            limbs_[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        size_ = longer;
        if (carry != 0)
            push(static_cast<std::uint32_t>(carry));
    }

    // this = this - other, for other <= this
    void subtract(const Natural& other)
    {
        std::uint64_t borrow = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t difference = std::uint64_t{limbs_[i]} - other.limb(i) - borrow;
            limbs_[i] = static_cast<std::uint32_t>(difference);
            borrow = difference >> 63;
        }
        trim();
    }

    // this = other - this, for this <= other
    void subtractFrom(const Natural& other)
    {
        std::uint64_t borrow = 0;
        for (int i = 0; i < other.size_; ++i) {
            const std::uint64_t difference = std::uint64_t{other.limbs_[i]} - limb(i) - borrow;
            limbs_[i] = static_cast<std::uint32_t>(difference);
            borrow = difference >> 63;
        }
        size_ = other.size_;
        trim();
    }

    // this = a * b / 2^dropped, truncated: the whole product first, in twice the room
    void setProduct(const Natural& a, const Natural& b, int dropped)
    {
        // Row i adds into the limbs from i on and sets the one past them: only the first
        // row's limbs need to start at zero.
        std::uint32_t product[2 * room];
        std::fill(product, product + b.size_, 0u);
        for (int i = 0; i < a.size_; ++i) {
            std::uint64_t carry = 0;
            for (int j = 0; j < b.size_; ++j) {
                carry += std::uint64_t{a.limbs_[i]} * b.limbs_[j] + product[i + j];
                product[i + j] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
            product[i + b.size_] = static_cast<std::uint32_t>(carry);
        }
        const int length = a.size_ + b.size_;
        const int limbShift = dropped / 32;
        const int bitShift = dropped % 32;
        size_ = 0;
        for (int i = limbShift; i < length && size_ < room; ++i) {
            const std::uint64_t high = i + 1 < length ? product[i + 1] : 0;
            limbs_[size_++] = static_cast<std::uint32_t>((high << 32 | product[i]) >> bitShift);
        }
        trim();
    }

    // -1, 0 or 1 as a is less than, equal to or greater than b
    friend int compare(const Natural& a, const Natural& b)
    {
        if (a.size_ != b.size_)
            return a.size_ < b.size_ ? -1 : 1;
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    std::uint32_t limb(int i) const { return i < size_ ? limbs_[i] : 0; }

    void push(std::uint32_t value)
    {
        if (size_ < room)
            limbs_[size_++] = value;
    }

    void trim()
    {
        while (size_ > 0 && limbs_[size_ - 1] == 0)
            --size_;
    }

    std::uint32_t limbs_[room];
    int size_ = 0;
};

} // namespace tarsk
