#pragma once

// Signed 128-bit fixed-point number: 64 integer bits and 64 fraction bits.
// The 3D tetrahedralizer computes circumspheres in it so that the in-sphere
// test keeps its precision where single or double floats would not.
// Only the operations that code needs are provided.
//
// Arithmetic wraps in two's complement like the underlying integer type,
// except where noted: conversions and division saturate instead, because a
// degenerate (flat) simplex divides by zero and must not trigger undefined
// behaviour.

#include <cstdint>

struct [[nodiscard]] R128 {
	using Int = __int128;
	using UInt = unsigned __int128;

	// Raw value: the number times 2^64.
	Int value = 0;

	static constexpr Int MAX_RAW = Int(~UInt(0) >> 1);
	static constexpr Int MIN_RAW = -MAX_RAW - 1;

	constexpr R128() = default;
	// Rounds toward zero to the nearest multiple of 2^-64; NaN gives zero and
	// values out of range saturate.
	explicit R128(double p_value) { value = _from_double(p_value); }

	static constexpr R128 from_raw(Int p_raw) {
		R128 r;
		r.value = p_raw;
		return r;
	}
	int64_t get_int_part() const { return int64_t(uint64_t(UInt(value) >> 64)); } // floor
	uint64_t get_frac_part() const { return uint64_t(UInt(value)); }

	// Converted from the magnitude so that small negative values keep their
	// relative precision.
	double to_double() const {
		const UInt mag = _magnitude(value);
		const double d = double(uint64_t(mag >> 64)) + double(uint64_t(mag)) * 0x1p-64;
		return value < 0 ? -d : d;
	}

	constexpr R128 operator-() const { return from_raw(Int(UInt(0) - UInt(value))); }
	constexpr R128 operator+(const R128 &p_other) const { return from_raw(Int(UInt(value) + UInt(p_other.value))); }
	constexpr R128 operator-(const R128 &p_other) const { return from_raw(Int(UInt(value) - UInt(p_other.value))); }
	R128 operator*(const R128 &p_other) const { return from_raw(_mul(value, p_other.value)); }
	R128 operator/(const R128 &p_other) const { return from_raw(_div(value, p_other.value)); }
	R128 &operator+=(const R128 &p_other) { return *this = *this + p_other; }
	R128 &operator-=(const R128 &p_other) { return *this = *this - p_other; }
	R128 &operator*=(const R128 &p_other) { return *this = *this * p_other; }
	R128 &operator/=(const R128 &p_other) { return *this = *this / p_other; }

	constexpr bool operator==(const R128 &p_other) const { return value == p_other.value; }
	constexpr bool operator!=(const R128 &p_other) const { return value != p_other.value; }
	constexpr bool operator<(const R128 &p_other) const { return value < p_other.value; }
	constexpr bool operator<=(const R128 &p_other) const { return value <= p_other.value; }
	constexpr bool operator>(const R128 &p_other) const { return value > p_other.value; }
	constexpr bool operator>=(const R128 &p_other) const { return value >= p_other.value; }

private:
	static UInt _magnitude(Int p_v) { return p_v < 0 ? UInt(0) - UInt(p_v) : UInt(p_v); }
	static Int _apply_sign(UInt p_mag, bool p_negative) { return p_negative ? Int(UInt(0) - p_mag) : Int(p_mag); }

	static Int _from_double(double p_value) {
		if (p_value != p_value) {
			return 0;
		}
		const bool negative = p_value < 0;
		const double mag = negative ? -p_value : p_value;
		if (mag >= 0x1p63) {
			return negative ? MIN_RAW : MAX_RAW;
		}
		const uint64_t int_part = uint64_t(mag);
		// Exact: the fraction of a double below 2^63 has at most 52 significant bits.
		const uint64_t frac_part = uint64_t((mag - double(int_part)) * 0x1p64);
		return _apply_sign(UInt(int_part) << 64 | UInt(frac_part), negative);
	}

	// Full 128x128 product of the magnitudes, keeping bits 64..191; the
	// result rounds toward zero and wraps when the integer part overflows.
	static Int _mul(Int p_a, Int p_b) {
		const bool negative = (p_a < 0) != (p_b < 0);
		const UInt a = _magnitude(p_a);
		const UInt b = _magnitude(p_b);
		const UInt mask = ~uint64_t(0);
		const UInt al = a & mask, ah = a >> 64;
		const UInt bl = b & mask, bh = b >> 64;
		// product = hh·2^128 + (lh + hl)·2^64 + ll; shifted right by 64 bits
		// and taken modulo 2^128.
		const UInt out = (ah * bh << 64) + al * bh + ah * bl + (al * bl >> 64);
		return _apply_sign(out, negative);
	}

	// (a · 2^64) / b on magnitudes by restoring division, rounding toward
	// zero. Division by zero and quotients too large saturate with the sign
	// of the result.
	static Int _div(Int p_a, Int p_b) {
		const bool negative = (p_a < 0) != (p_b < 0);
		const UInt a = _magnitude(p_a);
		const UInt b = _magnitude(p_b);
		if (b == 0) {
			if (a == 0) {
				return 0;
			}
			return p_a < 0 ? MIN_RAW : MAX_RAW;
		}
		const UInt q_int = a / b;
		UInt r = a % b;
		if (q_int >> 63) {
			return negative ? MIN_RAW : MAX_RAW;
		}
		uint64_t q_frac = 0;
		for (int i = 0; i < 64; i++) {
			// r < b <= 2^127, so the shift cannot overflow.
			r <<= 1;
			q_frac <<= 1;
			if (r >= b) {
				r -= b;
				q_frac |= 1;
			}
		}
		return _apply_sign(q_int << 64 | UInt(q_frac), negative);
	}
};
