#include "core/variant/variant_utility.h"

#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/print_string.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/templates/rid_owner.h"
#include "core/variant/variant_parser.h"

#include <cfloat>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace {

// Conversions that are defined for every double, so a NaN, infinite or
// out-of-range value never traps: NaN gives 0, the rest saturates.
int64_t double_to_int64(double p_x) {
	if (Math::is_nan(p_x)) {
		return 0;
	}
	if (p_x <= -9223372036854775808.0) {
		return INT64_MIN;
	}
	if (p_x >= 9223372036854775808.0) {
		return INT64_MAX;
	}
	return int64_t(p_x);
}

// Two's-complement arithmetic: the ends of the 64-bit range wrap rather than trap.
int64_t wrapping_add64(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) + uint64_t(p_b)); }
int64_t wrapping_sub64(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) - uint64_t(p_b)); }
// The truncating remainder; by -1 it is always 0 (the hardware traps on INT64_MIN % -1).
int64_t remainder64(int64_t p_a, int64_t p_b) { return p_b == -1 ? 0 : p_a % p_b; }

bool is_number(Variant::Type p_type) {
	return p_type == Variant::INT || p_type == Variant::FLOAT;
}

const char *const X_TYPE_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";
const char *const STEP_TYPE_MESSAGE = "Argument \"step\" must be \"int\" or \"float\".";
const char *const FROM_TYPE_MESSAGE = "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".";

void set_invalid_argument(Callable::CallError &r_error, int p_argument, int p_expected) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

// The text forms of the arguments, with p_separator between them.
String join_variants(const Variant **p_args, int p_argcount, const char *p_separator) {
	String text;
	for (int i = 0; i < p_argcount; i++) {
		if (i > 0 && p_separator != nullptr) {
			text += p_separator;
		}
		text += p_args[i]->operator String();
	}
	return text;
}

double snap(double p_value, double p_step) {
	return Math::snapped(p_value, p_step);
}

// Brings the neighbours onto the same turn as p_from, for the angle cubics.
void unwrap_angles(double &r_from, double &r_to, double &r_pre, double &r_post) {
	const double from = Math::fmod(r_from, Math_TAU);
	const double dp = Math::fmod(r_pre - from, Math_TAU);
	const double pre = from + Math::fmod(2.0 * dp, Math_TAU) - dp;
	const double dt = Math::fmod(r_to - from, Math_TAU);
	const double to = from + Math::fmod(2.0 * dt, Math_TAU) - dt;
	const double dq = Math::fmod(r_post - to, Math_TAU);
	const double post = to + Math::fmod(2.0 * dq, Math_TAU) - dq;
	r_from = from;
	r_to = to;
	r_pre = pre;
	r_post = post;
}

enum RoundKind {
	ROUND_FLOOR,
	ROUND_CEIL,
	ROUND_ROUND,
	ROUND_ABS,
	ROUND_SIGN,
};

template <typename T>
Variant round_float_vector(const Variant &p_x, RoundKind p_kind) {
	const T x = p_x;
	switch (p_kind) {
		case ROUND_FLOOR:
			return x.floor();
		case ROUND_CEIL:
			return x.ceil();
		case ROUND_ROUND:
			return x.round();
		case ROUND_ABS:
			return x.abs();
		case ROUND_SIGN:
			return x.sign();
	}
	return Variant();
}

// Integer vectors are whole already: floor, ceil and round give them back.
template <typename T>
Variant round_int_vector(const Variant &p_x, RoundKind p_kind) {
	const T x = p_x;
	return p_kind == ROUND_ABS ? Variant(x.abs()) : (p_kind == ROUND_SIGN ? Variant(x.sign()) : Variant(x));
}

// The shared dispatch of floor, ceil, round, abs and sign over numbers and vectors.
Variant apply_rounding(const Variant &p_x, RoundKind p_kind, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (p_x.get_type()) {
		case Variant::INT: {
			const int64_t x = p_x;
			switch (p_kind) {
				case ROUND_ABS:
					return VariantUtilityFunctions::absi(x);
				case ROUND_SIGN:
					return VariantUtilityFunctions::signi(x);
				default:
					return x;
			}
		}
		case Variant::FLOAT: {
			const double x = p_x;
			switch (p_kind) {
				case ROUND_FLOOR:
					return Math::floor(x);
				case ROUND_CEIL:
					return Math::ceil(x);
				case ROUND_ROUND:
					return Math::round(x);
				case ROUND_ABS:
					return Math::abs(x);
				case ROUND_SIGN:
					return Math::sign(x);
			}
		} break;
		case Variant::VECTOR2:
			return round_float_vector<Vector2>(p_x, p_kind);
		case Variant::VECTOR3:
			return round_float_vector<Vector3>(p_x, p_kind);
		case Variant::VECTOR4:
			return round_float_vector<Vector4>(p_x, p_kind);
		case Variant::VECTOR2I:
			return round_int_vector<Vector2i>(p_x, p_kind);
		case Variant::VECTOR3I:
			return round_int_vector<Vector3i>(p_x, p_kind);
		case Variant::VECTOR4I:
			return round_int_vector<Vector4i>(p_x, p_kind);
		default:
			break;
	}
	set_invalid_argument(r_error, 0, Variant::NIL);
	return X_TYPE_MESSAGE;
}

// max and min: p_op is OP_LESS for max (a later argument wins when the best is below it).
Variant pick_extreme(const Variant **p_args, int p_argcount, Variant::Operator p_op, Callable::CallError &r_error) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return Variant();
	}
	Variant best = *p_args[0];
	for (int i = 0; i < p_argcount; i++) {
		if (!is_number(p_args[i]->get_type())) {
			set_invalid_argument(r_error, i, Variant::FLOAT);
			return Variant();
		}
	}
	for (int i = 1; i < p_argcount; i++) {
		bool valid = false;
		Variant ret;
		Variant::evaluate(p_op, best, *p_args[i], ret, valid);
		if (!valid) {
			set_invalid_argument(r_error, i, best.get_type());
			return Variant();
		}
		if (ret.booleanize()) {
			best = *p_args[i];
		}
	}
	r_error.error = Callable::CallError::CALL_OK;
	return best;
}

const char *const ERROR_NAMES[] = {
	"OK",
	"Failed",
	"Unavailable",
	"Unconfigured",
	"Unauthorized",
	"Parameter out of range",
	"Out of memory",
	"File not found",
	"File: Bad drive",
	"File: Bad path",
	"File: Permission denied",
	"File already in use",
	"Can't open file",
	"Can't write file",
	"Can't read file",
	"File unrecognized",
	"File corrupt",
	"Missing dependencies for file",
	"End of file",
	"Can't open",
	"Can't create",
	"Query failed",
	"Already in use",
	"Locked",
	"Timeout",
	"Can't connect",
	"Can't resolve",
	"Connection error",
	"Can't acquire resource",
	"Can't fork",
	"Invalid data",
	"Invalid parameter",
	"Already exists",
	"Does not exist",
	"Can't read database",
	"Can't write database",
	"Compilation failed",
	"Method not found",
	"Link failed",
	"Script failed",
	"Cyclic link detected",
	"Invalid declaration",
	"Duplicate symbol",
	"Parse error",
	"Busy",
	"Skip",
	"Help",
	"Bug",
	"Printer on fire",
};
static_assert(std::size(ERROR_NAMES) == 49);

} // namespace

// ---- math ----

double VariantUtilityFunctions::sin(double p_x) { return Math::sin(p_x); }
double VariantUtilityFunctions::cos(double p_x) { return Math::cos(p_x); }
double VariantUtilityFunctions::tan(double p_x) { return Math::tan(p_x); }
double VariantUtilityFunctions::sinh(double p_x) { return std::sinh(p_x); }
double VariantUtilityFunctions::cosh(double p_x) { return std::cosh(p_x); }
double VariantUtilityFunctions::tanh(double p_x) { return std::tanh(p_x); }
double VariantUtilityFunctions::asin(double p_x) { return Math::asin(p_x); }
double VariantUtilityFunctions::acos(double p_x) { return Math::acos(p_x); }
double VariantUtilityFunctions::atan(double p_x) { return Math::atan(p_x); }
double VariantUtilityFunctions::atan2(double p_y, double p_x) { return Math::atan2(p_y, p_x); }
double VariantUtilityFunctions::asinh(double p_x) { return std::asinh(p_x); }

double VariantUtilityFunctions::acosh(double p_x) {
	return p_x < 1 ? 0.0 : std::acosh(p_x);
}

double VariantUtilityFunctions::atanh(double p_x) {
	if (p_x <= -1) {
		return -INFINITY;
	}
	if (p_x >= 1) {
		return INFINITY;
	}
	return std::atanh(p_x);
}

double VariantUtilityFunctions::sqrt(double p_x) { return Math::sqrt(p_x); }
double VariantUtilityFunctions::fmod(double p_b, double p_r) { return Math::fmod(p_b, p_r); }
double VariantUtilityFunctions::fposmod(double p_b, double p_r) { return Math::fposmod(p_b, p_r); }

int64_t VariantUtilityFunctions::posmod(int64_t p_x, int64_t p_y) {
	if (p_y == 0) {
		// Reported as the math library's own check would report it.
		_err_print_error("posmod", "core/math/math_funcs.h", __LINE__, "Condition \"p_y == 0\" is true. Returning: 0", "Division by zero in posmod is undefined. Returning 0 as fallback.");
		return 0;
	}
	int64_t value = remainder64(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value = wrapping_add64(value, p_y);
	}
	return value;
}

Variant VariantUtilityFunctions::floor(const Variant &p_x, Callable::CallError &r_error) { return apply_rounding(p_x, ROUND_FLOOR, r_error); }
double VariantUtilityFunctions::floorf(double p_x) { return Math::floor(p_x); }
int64_t VariantUtilityFunctions::floori(double p_x) { return double_to_int64(Math::floor(p_x)); }
Variant VariantUtilityFunctions::ceil(const Variant &p_x, Callable::CallError &r_error) { return apply_rounding(p_x, ROUND_CEIL, r_error); }
double VariantUtilityFunctions::ceilf(double p_x) { return Math::ceil(p_x); }
int64_t VariantUtilityFunctions::ceili(double p_x) { return double_to_int64(Math::ceil(p_x)); }
Variant VariantUtilityFunctions::round(const Variant &p_x, Callable::CallError &r_error) { return apply_rounding(p_x, ROUND_ROUND, r_error); }
double VariantUtilityFunctions::roundf(double p_x) { return Math::round(p_x); }
int64_t VariantUtilityFunctions::roundi(double p_x) { return double_to_int64(Math::round(p_x)); }
Variant VariantUtilityFunctions::abs(const Variant &p_x, Callable::CallError &r_error) { return apply_rounding(p_x, ROUND_ABS, r_error); }
double VariantUtilityFunctions::absf(double p_x) { return Math::abs(p_x); }

int64_t VariantUtilityFunctions::absi(int64_t p_x) {
	// The most negative value has no positive counterpart and stays itself.
	return p_x < 0 ? wrapping_sub64(0, p_x) : p_x;
}

Variant VariantUtilityFunctions::sign(const Variant &p_x, Callable::CallError &r_error) { return apply_rounding(p_x, ROUND_SIGN, r_error); }
double VariantUtilityFunctions::signf(double p_x) { return Math::sign(p_x); }
int64_t VariantUtilityFunctions::signi(int64_t p_x) { return Math::sign(p_x); }

Variant VariantUtilityFunctions::snapped(const Variant &p_x, const Variant &p_step, Callable::CallError &r_error) {
	const Variant::Type x_type = p_x.get_type();
	switch (x_type) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			break;
		default:
			set_invalid_argument(r_error, 0, Variant::NIL);
			return X_TYPE_MESSAGE;
	}

	if (x_type != p_step.get_type()) {
		if (!is_number(x_type)) {
			set_invalid_argument(r_error, 1, x_type);
			return Variant();
		}
		// A number snapped by a number: the result takes the step's type.
		switch (p_step.get_type()) {
			case Variant::INT:
				r_error.error = Callable::CallError::CALL_OK;
				return double_to_int64(snap(p_x.operator double(), double(p_step.operator int64_t())));
			case Variant::FLOAT:
				r_error.error = Callable::CallError::CALL_OK;
				return snap(p_x.operator double(), p_step.operator double());
			default:
				set_invalid_argument(r_error, 1, Variant::NIL);
				return STEP_TYPE_MESSAGE;
		}
	}

	r_error.error = Callable::CallError::CALL_OK;
	switch (x_type) {
		case Variant::INT:
			return double_to_int64(snap(double(p_x.operator int64_t()), double(p_step.operator int64_t())));
		case Variant::FLOAT:
			return snap(p_x.operator double(), p_step.operator double());
		case Variant::VECTOR2:
			return p_x.operator Vector2().snapped(p_step.operator Vector2());
		case Variant::VECTOR2I:
			return p_x.operator Vector2i().snapped(p_step.operator Vector2i());
		case Variant::VECTOR3:
			return p_x.operator Vector3().snapped(p_step.operator Vector3());
		case Variant::VECTOR3I:
			return p_x.operator Vector3i().snapped(p_step.operator Vector3i());
		case Variant::VECTOR4:
			return p_x.operator Vector4().snapped(p_step.operator Vector4());
		default: // VECTOR4I, the last type let through above.
			return p_x.operator Vector4i().snapped(p_step.operator Vector4i());
	}
}

double VariantUtilityFunctions::snappedf(double p_x, double p_step) { return snap(p_x, p_step); }
int64_t VariantUtilityFunctions::snappedi(double p_x, int64_t p_step) { return double_to_int64(snap(p_x, double(p_step))); }
double VariantUtilityFunctions::pow(double p_x, double p_y) { return Math::pow(p_x, p_y); }
double VariantUtilityFunctions::log(double p_x) { return Math::log(p_x); }
double VariantUtilityFunctions::exp(double p_x) { return Math::exp(p_x); }
bool VariantUtilityFunctions::is_nan(double p_x) { return p_x != p_x; }
bool VariantUtilityFunctions::is_inf(double p_x) { return Math::abs(p_x) > DBL_MAX; }
bool VariantUtilityFunctions::is_equal_approx(double p_x, double p_y) { return Math::is_equal_approx(p_x, p_y); }
bool VariantUtilityFunctions::is_zero_approx(double p_x) { return Math::abs(p_x) < CMP_EPSILON; }
bool VariantUtilityFunctions::is_finite(double p_x) { return Math::abs(p_x) <= DBL_MAX; }
double VariantUtilityFunctions::ease(double p_x, double p_curve) { return Math::ease(p_x, p_curve); }
int64_t VariantUtilityFunctions::step_decimals(double p_step) { return Math::step_decimals(p_step); }

Variant VariantUtilityFunctions::lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight, Callable::CallError &r_error) {
	const Variant::Type from_type = p_from.get_type();
	switch (from_type) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::QUATERNION:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::COLOR:
			break;
		default:
			set_invalid_argument(r_error, 0, Variant::NIL);
			return FROM_TYPE_MESSAGE;
	}
	if (from_type != p_to.get_type()) {
		set_invalid_argument(r_error, 1, from_type);
		return Variant();
	}

	r_error.error = Callable::CallError::CALL_OK;
	const double weight = p_weight;
	const float weight_f = float(weight);
	switch (from_type) {
		case Variant::VECTOR2:
			return p_from.operator Vector2().lerp(p_to.operator Vector2(), weight_f);
		case Variant::VECTOR3:
			return p_from.operator Vector3().lerp(p_to.operator Vector3(), weight_f);
		case Variant::VECTOR4:
			return p_from.operator Vector4().lerp(p_to.operator Vector4(), weight_f);
		case Variant::QUATERNION:
			return p_from.operator Quaternion().slerp(p_to.operator Quaternion(), weight_f);
		case Variant::BASIS:
			return p_from.operator Basis().slerp(p_to.operator Basis(), weight_f);
		case Variant::TRANSFORM2D:
			return p_from.operator Transform2D().interpolate_with(p_to.operator Transform2D(), weight_f);
		case Variant::TRANSFORM3D:
			return p_from.operator Transform3D().interpolate_with(p_to.operator Transform3D(), weight_f);
		case Variant::COLOR:
			return p_from.operator Color().lerp(p_to.operator Color(), weight_f);
		default: // INT and FLOAT.
			return lerpf(p_from.operator double(), p_to.operator double(), weight);
	}
}

double VariantUtilityFunctions::lerpf(double p_from, double p_to, double p_weight) { return p_from + (p_to - p_from) * p_weight; }

double VariantUtilityFunctions::cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	return Math::cubic_interpolate(p_from, p_to, p_pre, p_post, p_weight);
}

double VariantUtilityFunctions::cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	unwrap_angles(p_from, p_to, p_pre, p_post);
	return Math::cubic_interpolate(p_from, p_to, p_pre, p_post, p_weight);
}

double VariantUtilityFunctions::cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	return Math::cubic_interpolate_in_time(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}

double VariantUtilityFunctions::cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	unwrap_angles(p_from, p_to, p_pre, p_post);
	return Math::cubic_interpolate_in_time(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}

double VariantUtilityFunctions::bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	return Math::bezier_interpolate(p_start, p_control_1, p_control_2, p_end, p_t);
}

double VariantUtilityFunctions::bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	return Math::bezier_derivative(p_start, p_control_1, p_control_2, p_end, p_t);
}

double VariantUtilityFunctions::angle_difference(double p_from, double p_to) {
	const double difference = Math::fmod(p_to - p_from, Math_TAU);
	return Math::fmod(2.0 * difference, Math_TAU) - difference;
}

double VariantUtilityFunctions::lerp_angle(double p_from, double p_to, double p_weight) {
	return p_from + angle_difference(p_from, p_to) * p_weight;
}

double VariantUtilityFunctions::inverse_lerp(double p_from, double p_to, double p_weight) { return (p_weight - p_from) / (p_to - p_from); }

double VariantUtilityFunctions::remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop) {
	return (p_value - p_istart) / (p_istop - p_istart) * (p_ostop - p_ostart) + p_ostart;
}

double VariantUtilityFunctions::smoothstep(double p_from, double p_to, double p_val) {
	if (p_from == p_to) {
		return p_val <= p_from ? 0.0 : 1.0;
	}
	if (Math::is_equal_approx(p_from, p_to)) {
		// Too close to divide by; a step in the direction of the range.
		if (p_from <= p_to) {
			return p_val <= p_from ? 0.0 : 1.0;
		}
		return p_val <= p_to ? 1.0 : 0.0;
	}
	double s = (p_val - p_from) / (p_to - p_from);
	s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
	return s * s * (3.0 - 2.0 * s);
}

double VariantUtilityFunctions::move_toward(double p_from, double p_to, double p_delta) {
	const double difference = p_to - p_from;
	if (Math::abs(difference) <= p_delta) {
		return p_to;
	}
	return p_from + Math::sign(difference) * p_delta;
}

double VariantUtilityFunctions::rotate_toward(double p_from, double p_to, double p_delta) {
	const double difference = angle_difference(p_from, p_to);
	const double abs_difference = Math::abs(difference);
	// A negative delta turns away, but never past the opposite direction.
	double step = p_delta;
	if (p_delta < abs_difference - Math_PI) {
		step = abs_difference - Math_PI;
	} else if (p_delta > abs_difference) {
		step = abs_difference;
	}
	return difference >= 0 ? p_from + step : p_from - step;
}

double VariantUtilityFunctions::deg_to_rad(double p_angle_deg) { return p_angle_deg * 0.017453292519943295; }
double VariantUtilityFunctions::rad_to_deg(double p_angle_rad) { return p_angle_rad * 57.29577951308232; }
double VariantUtilityFunctions::linear_to_db(double p_linear) { return Math::log(p_linear) * 8.685889638065037; }
double VariantUtilityFunctions::db_to_linear(double p_db) { return Math::exp(p_db * 0.11512925464970228); }

Variant VariantUtilityFunctions::wrap(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error) {
	const Variant::Type x_type = p_x.get_type();
	if (!is_number(x_type)) {
		set_invalid_argument(r_error, 0, Variant::FLOAT);
		return Variant();
	}
	if (!is_number(p_min.get_type())) {
		set_invalid_argument(r_error, 1, x_type);
		return Variant();
	}
	if (!is_number(p_max.get_type())) {
		set_invalid_argument(r_error, 2, x_type);
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	if (x_type == Variant::INT && p_min.get_type() == Variant::INT && p_max.get_type() == Variant::INT) {
		return wrapi(p_x.operator int32_t(), p_min.operator int32_t(), p_max.operator int32_t());
	}
	return wrapf(p_x.operator double(), p_min.operator double(), p_max.operator double());
}

int64_t VariantUtilityFunctions::wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
	const int64_t range = wrapping_sub64(p_max, p_min);
	if (range == 0) {
		return p_min;
	}
	const int64_t offset = remainder64(wrapping_sub64(p_value, p_min), range);
	return wrapping_add64(p_min, remainder64(wrapping_add64(offset, range), range));
}

double VariantUtilityFunctions::wrapf(double p_value, double p_min, double p_max) {
	const double range = p_max - p_min;
	if (Math::abs(range) < CMP_EPSILON) {
		return p_min;
	}
	const double result = p_value - (range * Math::floor((p_value - p_min) / range));
	if (Math::is_equal_approx(result, p_max)) {
		return p_min;
	}
	return result;
}

Variant VariantUtilityFunctions::max(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return pick_extreme(p_args, p_argcount, Variant::OP_LESS, r_error);
}

int64_t VariantUtilityFunctions::maxi(int64_t p_a, int64_t p_b) { return p_a > p_b ? p_a : p_b; }
double VariantUtilityFunctions::maxf(double p_a, double p_b) { return p_a > p_b ? p_a : p_b; }

Variant VariantUtilityFunctions::min(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return pick_extreme(p_args, p_argcount, Variant::OP_GREATER, r_error);
}

int64_t VariantUtilityFunctions::mini(int64_t p_a, int64_t p_b) { return p_a < p_b ? p_a : p_b; }
double VariantUtilityFunctions::minf(double p_a, double p_b) { return p_a < p_b ? p_a : p_b; }

Variant VariantUtilityFunctions::clamp(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error) {
	Variant value = p_x;
	Variant ret;
	bool valid = false;
	Variant::evaluate(Variant::OP_LESS, value, p_min, ret, valid);
	if (!valid) {
		set_invalid_argument(r_error, 1, value.get_type());
		return Variant();
	}
	if (ret.booleanize()) {
		value = p_min;
	}
	Variant::evaluate(Variant::OP_GREATER, value, p_max, ret, valid);
	if (!valid) {
		set_invalid_argument(r_error, 2, value.get_type());
		return Variant();
	}
	if (ret.booleanize()) {
		value = p_max;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return value;
}

int64_t VariantUtilityFunctions::clampi(int64_t p_value, int64_t p_min, int64_t p_max) {
	return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}

double VariantUtilityFunctions::clampf(double p_value, double p_min, double p_max) {
	return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}

int64_t VariantUtilityFunctions::nearest_po2(int64_t p_x) {
	// On the unsigned pattern: 0 and every negative value fold to 0.
	uint64_t x = uint64_t(p_x) - 1;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	x |= x >> 32;
	return int64_t(x + 1);
}

double VariantUtilityFunctions::pingpong(double p_value, double p_length) {
	if (p_length != 0.0) {
		const double t = (p_value - p_length) / (p_length * 2.0);
		return Math::abs((t - Math::floor(t)) * p_length * 2.0 - p_length);
	}
	return 0.0;
}

// ---- random ----

void VariantUtilityFunctions::randomize() { Math::randomize(); }
int64_t VariantUtilityFunctions::randi() { return int64_t(Math::rand()); }

double VariantUtilityFunctions::randf() {
	// Single precision on purpose: a draw near 2^32 rounds up to exactly 1.0.
	return double(float(Math::rand()) * 2.3283064365386963e-10f);
}

int64_t VariantUtilityFunctions::randi_range(int64_t p_from, int64_t p_to) {
	return Math::random(int32_t(p_from), int32_t(p_to));
}

double VariantUtilityFunctions::randf_range(double p_from, double p_to) { return Math::random(p_from, p_to); }
double VariantUtilityFunctions::randfn(double p_mean, double p_deviation) { return Math::randfn(p_mean, p_deviation); }
void VariantUtilityFunctions::seed(int64_t p_s) { Math::seed(uint64_t(p_s)); }

PackedInt64Array VariantUtilityFunctions::rand_from_seed(int64_t p_seed) {
	uint64_t seed = uint64_t(p_seed);
	const int64_t value = int64_t(Math::rand_from_seed(&seed));
	PackedInt64Array arr;
	arr.resize(2);
	arr.write[0] = value;
	arr.write[1] = int64_t(seed);
	return arr;
}

// ---- general ----

Variant VariantUtilityFunctions::weakref(const Variant &p_obj, Callable::CallError &r_error) {
	if (p_obj.get_type() == Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_OK;
		WeakRef *wref = memnew(WeakRef);
		Object *object = p_obj.get_validated_object();
		if (p_obj.is_ref_counted()) {
			const Ref<RefCounted> ref(p_obj);
			if (ref.is_valid()) {
				wref->set_target_ref(ref);
			}
		} else if (object != nullptr) {
			wref->set_target_object(object);
		}
		return Variant(static_cast<Object *>(wref));
	}
	if (p_obj.get_type() == Variant::NIL) {
		r_error.error = Callable::CallError::CALL_OK;
		return Variant(static_cast<Object *>(memnew(WeakRef)));
	}
	set_invalid_argument(r_error, 0, Variant::OBJECT);
	return Variant();
}

int64_t VariantUtilityFunctions::_typeof(const Variant &p_obj) { return p_obj.get_type(); }

Variant VariantUtilityFunctions::type_convert(const Variant &p_variant, int64_t p_type) {
	switch (Variant::Type(int32_t(p_type))) {
		case Variant::NIL:
			return Variant();
		case Variant::BOOL:
			return p_variant.booleanize();
		case Variant::INT:
			return p_variant.operator int64_t();
		case Variant::FLOAT:
			return p_variant.operator double();
		case Variant::STRING:
			return p_variant.operator String();
		case Variant::VECTOR2:
			return p_variant.operator Vector2();
		case Variant::VECTOR2I:
			return p_variant.operator Vector2i();
		case Variant::RECT2:
			return p_variant.operator Rect2();
		case Variant::RECT2I:
			return p_variant.operator Rect2i();
		case Variant::VECTOR3:
			return p_variant.operator Vector3();
		case Variant::VECTOR3I:
			return p_variant.operator Vector3i();
		case Variant::TRANSFORM2D:
			return p_variant.operator Transform2D();
		case Variant::VECTOR4:
			return p_variant.operator Vector4();
		case Variant::VECTOR4I:
			return p_variant.operator Vector4i();
		case Variant::PLANE:
			return p_variant.operator Plane();
		case Variant::QUATERNION:
			return p_variant.operator Quaternion();
		case Variant::AABB:
			return p_variant.operator ::AABB();
		case Variant::BASIS:
			return p_variant.operator Basis();
		case Variant::TRANSFORM3D:
			return p_variant.operator Transform3D();
		case Variant::PROJECTION:
			return p_variant.operator Projection();
		case Variant::COLOR:
			return p_variant.operator Color();
		case Variant::STRING_NAME:
			return p_variant.operator StringName();
		case Variant::NODE_PATH:
			return p_variant.operator NodePath();
		case Variant::RID:
			return p_variant.operator ::RID();
		case Variant::OBJECT:
			// The reference the value holds, or the null object.
			return p_variant.get_type() == Variant::OBJECT ? p_variant : Variant(static_cast<Object *>(nullptr));
		case Variant::CALLABLE:
			return p_variant.operator Callable();
		case Variant::SIGNAL:
			return p_variant.operator Signal();
		case Variant::DICTIONARY:
			return p_variant.operator Dictionary();
		case Variant::ARRAY:
			return p_variant.operator Array();
		case Variant::PACKED_BYTE_ARRAY:
			return p_variant.operator PackedByteArray();
		case Variant::PACKED_INT32_ARRAY:
			return p_variant.operator PackedInt32Array();
		case Variant::PACKED_INT64_ARRAY:
			return p_variant.operator PackedInt64Array();
		case Variant::PACKED_FLOAT32_ARRAY:
			return p_variant.operator PackedFloat32Array();
		case Variant::PACKED_FLOAT64_ARRAY:
			return p_variant.operator PackedFloat64Array();
		case Variant::PACKED_STRING_ARRAY:
			return p_variant.operator PackedStringArray();
		case Variant::PACKED_VECTOR2_ARRAY:
			return p_variant.operator PackedVector2Array();
		case Variant::PACKED_VECTOR3_ARRAY:
			return p_variant.operator PackedVector3Array();
		case Variant::PACKED_COLOR_ARRAY:
			return p_variant.operator PackedColorArray();
		case Variant::PACKED_VECTOR4_ARRAY:
			return p_variant.operator PackedVector4Array();
		default:
			break;
	}
	ERR_FAIL_V_MSG(p_variant, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
}

String VariantUtilityFunctions::str(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return String();
	}
	return join_variants(p_args, p_argcount, nullptr);
}

String VariantUtilityFunctions::error_string(int64_t p_error) {
	const uint32_t index = uint32_t(p_error);
	if (index >= std::size(ERROR_NAMES)) {
		return "(invalid error code)";
	}
	return ERROR_NAMES[index];
}

String VariantUtilityFunctions::type_string(int64_t p_type) {
	const uint32_t type = uint32_t(p_type);
	if (type >= uint32_t(Variant::VARIANT_MAX)) {
		_err_print_index_error("type_string", __FILE__, __LINE__, int32_t(type), int64_t(Variant::VARIANT_MAX), "(int)p_type", "(int)Variant::VARIANT_MAX", "Invalid type argument to type_string(), use the TYPE_* constants.");
		return "<invalid type>";
	}
	return Variant::get_type_name(Variant::Type(type));
}

void VariantUtilityFunctions::print(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(join_variants(p_args, p_argcount, nullptr));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	::print_rich(join_variants(p_args, p_argcount, nullptr));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_error(join_variants(p_args, p_argcount, nullptr));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(join_variants(p_args, p_argcount, "\t"));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_line(join_variants(p_args, p_argcount, " "));
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	print_raw(join_variants(p_args, p_argcount, nullptr));
	r_error.error = Callable::CallError::CALL_OK;
}

void(VariantUtilityFunctions::print_verbose)(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	// Nothing is joined unless it will be printed.
	if (is_print_verbose_enabled()) {
		print_line(join_variants(p_args, p_argcount, nullptr));
	}
	r_error.error = Callable::CallError::CALL_OK;
}

void VariantUtilityFunctions::push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
	} else {
		r_error.error = Callable::CallError::CALL_OK;
	}
	// Reported even when empty: the caller asked for a report.
	_err_print_error("push_error", __FILE__, __LINE__, join_variants(p_args, p_argcount, nullptr).utf8().get_data(), "", false, ERR_HANDLER_ERROR);
}

void VariantUtilityFunctions::push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
	} else {
		r_error.error = Callable::CallError::CALL_OK;
	}
	_err_print_error("push_warning", __FILE__, __LINE__, join_variants(p_args, p_argcount, nullptr).utf8().get_data(), "", false, ERR_HANDLER_WARNING);
}

String VariantUtilityFunctions::var_to_str(const Variant &p_var) {
	String vars;
	VariantTextWriter::write_to_string(p_var, vars, nullptr, nullptr, true);
	return vars;
}

Variant VariantUtilityFunctions::str_to_var(const String &p_var) {
	VariantParser::StreamString ss;
	ss.s = p_var;
	String errs;
	int line = 0;
	Variant ret;
	// A failed parse gives whatever the parser stored; scripts test the value.
	(void)VariantParser::parse(&ss, ret, errs, line);
	return ret;
}

// Size pass, then the writing pass into an array of exactly that size.
static PackedByteArray _var_to_bytes(const Variant &p_var, bool p_full_objects) {
	int len = 0;
	if (encode_variant(p_var, nullptr, len, p_full_objects) != OK) {
		return PackedByteArray();
	}
	PackedByteArray barr;
	barr.resize(len);
	if (encode_variant(p_var, barr.ptrw(), len, p_full_objects) != OK) {
		return PackedByteArray();
	}
	return barr;
}

static Variant _bytes_to_var(const PackedByteArray &p_arr, bool p_allow_objects) {
	Variant ret;
	if (decode_variant(ret, p_arr.ptr(), int(p_arr.size()), nullptr, p_allow_objects) != OK) {
		return Variant();
	}
	return ret;
}

PackedByteArray VariantUtilityFunctions::var_to_bytes(const Variant &p_var) {
	return _var_to_bytes(p_var, false);
}

PackedByteArray VariantUtilityFunctions::var_to_bytes_with_objects(const Variant &p_var) {
	return _var_to_bytes(p_var, true);
}

Variant VariantUtilityFunctions::bytes_to_var(const PackedByteArray &p_arr) {
	return _bytes_to_var(p_arr, false);
}

Variant VariantUtilityFunctions::bytes_to_var_with_objects(const PackedByteArray &p_arr) {
	return _bytes_to_var(p_arr, true);
}

int64_t VariantUtilityFunctions::hash(const Variant &p_arr) { return int64_t(p_arr.hash()); }

Object *VariantUtilityFunctions::instance_from_id(int64_t p_id) {
	return ObjectDB::get_instance(ObjectID(p_id));
}

bool VariantUtilityFunctions::is_instance_id_valid(int64_t p_id) {
	return ObjectDB::get_instance(ObjectID(p_id)) != nullptr;
}

bool VariantUtilityFunctions::is_instance_valid(const Variant &p_instance) {
	if (p_instance.get_type() != Variant::OBJECT) {
		return false;
	}
	return p_instance.get_validated_object() != nullptr;
}

int64_t VariantUtilityFunctions::rid_allocate_id() { return int64_t(RID_AllocBase::generate_id()); }
::RID VariantUtilityFunctions::rid_from_int64(int64_t p_base) { return ::RID::from_uint64(uint64_t(p_base)); }
bool VariantUtilityFunctions::is_same(const Variant &p_a, const Variant &p_b) { return p_a.identity_compare(p_b); }

// ---- descriptors: the three call forms of each function, made from its native body ----

namespace {

// A native argument type: its value-type code and how a Variant becomes it.
template <typename T>
struct UtilityArg;

template <>
struct UtilityArg<double> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static double from(const Variant &p_v) { return p_v.operator double(); }
};

template <>
struct UtilityArg<int64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static int64_t from(const Variant &p_v) { return p_v.operator int64_t(); }
};

template <>
struct UtilityArg<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static const Variant &from(const Variant &p_v) { return p_v; }
};

template <>
struct UtilityArg<String> {
	static constexpr Variant::Type TYPE = Variant::STRING;
	static String from(const Variant &p_v) { return p_v.operator String(); }
};

template <>
struct UtilityArg<PackedByteArray> {
	static constexpr Variant::Type TYPE = Variant::PACKED_BYTE_ARRAY;
	static PackedByteArray from(const Variant &p_v) { return p_v.operator PackedByteArray(); }
};

// A native result type and its value-type code; void has no result.
template <typename T>
struct UtilityRet;

template <>
struct UtilityRet<void> {
	static constexpr Variant::Type TYPE = Variant::NIL;
};

#define UTILITY_RET(m_type, m_code)                         \
	template <>                                             \
	struct UtilityRet<m_type> {                             \
		static constexpr Variant::Type TYPE = Variant::m_code; \
	};
UTILITY_RET(double, FLOAT)
UTILITY_RET(int64_t, INT)
UTILITY_RET(bool, BOOL)
UTILITY_RET(String, STRING)
UTILITY_RET(Variant, NIL)
UTILITY_RET(PackedInt64Array, PACKED_INT64_ARRAY)
UTILITY_RET(PackedByteArray, PACKED_BYTE_ARRAY)
UTILITY_RET(::RID, RID)
UTILITY_RET(Object *, OBJECT)
#undef UTILITY_RET

// Writes a native result into a pointer-call result slot.
template <typename R>
void store_ptr(void *r_ret, const R &p_value) {
	*static_cast<R *>(r_ret) = p_value;
}

// A function of fixed argument types: R F(P...).
template <auto F>
struct FixedUtility;

template <typename R, typename... P, R (*F)(P...)>
struct FixedUtility<F> {
	static constexpr int ARGCOUNT = int(sizeof...(P));
	static constexpr bool IS_VARARG = false;
	static constexpr bool RETURNS_VALUE = !std::is_void_v<R>;
	static constexpr Variant::Type RETURN_TYPE = UtilityRet<R>::TYPE;

	static Variant::Type get_arg_type(int p_arg) {
		if constexpr (ARGCOUNT == 0) {
			(void)p_arg;
			return Variant::NIL;
		} else {
			static constexpr Variant::Type types[] = { UtilityArg<std::decay_t<P>>::TYPE... };
			return (p_arg >= 0 && p_arg < ARGCOUNT) ? types[p_arg] : Variant::NIL;
		}
	}

	template <size_t... I>
	static R call_variants(const Variant **p_args, std::index_sequence<I...>) {
		(void)p_args;
		return F(UtilityArg<std::decay_t<P>>::from(*p_args[I])...);
	}

	template <size_t... I>
	static R call_ptrs(const void **p_args, std::index_sequence<I...>) {
		(void)p_args;
		return F(*static_cast<const std::decay_t<P> *>(p_args[I])...);
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int /*p_argcount*/) {
		if constexpr (RETURNS_VALUE) {
			*r_ret = Variant(call_variants(p_args, std::index_sequence_for<P...>{}));
		} else {
			(void)r_ret;
			call_variants(p_args, std::index_sequence_for<P...>{});
		}
	}

	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		// From the last argument down, so the report names the first failing one.
		for (int i = ARGCOUNT - 1; i >= 0; i--) {
			const Variant::Type expected = get_arg_type(i);
			if (expected != Variant::NIL && !Variant::can_convert_strict(p_args[i]->get_type(), expected)) {
				set_invalid_argument(r_error, i, expected);
			}
		}
		// Runs on the converted values whatever the check found; the caller decides.
		validated_call(r_ret, p_args, p_argcount);
	}

	static void ptr_call(void *r_ret, const void **p_args, int /*p_argcount*/) {
		if constexpr (RETURNS_VALUE) {
			store_ptr<R>(r_ret, call_ptrs(p_args, std::index_sequence_for<P...>{}));
		} else {
			(void)r_ret;
			call_ptrs(p_args, std::index_sequence_for<P...>{});
		}
	}
};

// A dynamically typed function of N Variant arguments that fills its own
// call-error record: Variant F(const Variant &..., Callable::CallError &).
template <int N, auto F>
struct DynamicUtility {
	static constexpr int ARGCOUNT = N;
	static constexpr bool IS_VARARG = false;
	static constexpr bool RETURNS_VALUE = true;
	static constexpr Variant::Type RETURN_TYPE = Variant::NIL;

	static Variant::Type get_arg_type(int /*p_arg*/) { return Variant::NIL; }

	template <size_t... I>
	static Variant invoke(const Variant *const *p_args, Callable::CallError &r_error, std::index_sequence<I...>) {
		return F(*p_args[I]..., r_error);
	}

	static void call(Variant *r_ret, const Variant **p_args, int /*p_argcount*/, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		*r_ret = invoke(p_args, r_error, std::make_index_sequence<N>{});
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int /*p_argcount*/) {
		Callable::CallError discarded;
		*r_ret = invoke(p_args, discarded, std::make_index_sequence<N>{});
	}

	static void ptr_call(void *r_ret, const void **p_args, int /*p_argcount*/) {
		Callable::CallError discarded;
		*static_cast<Variant *>(r_ret) = invoke(reinterpret_cast<const Variant *const *>(p_args), discarded, std::make_index_sequence<N>{});
	}
};

// A variadic function: R F(const Variant **, int, Callable::CallError &),
// declaring N arguments without names.
template <auto F, int N>
struct VarArgUtility;

template <typename R, R (*F)(const Variant **, int, Callable::CallError &), int N>
struct VarArgUtility<F, N> {
	static constexpr int ARGCOUNT = N;
	static constexpr bool IS_VARARG = true;
	static constexpr bool RETURNS_VALUE = !std::is_void_v<R>;
	static constexpr Variant::Type RETURN_TYPE = UtilityRet<R>::TYPE;

	static Variant::Type get_arg_type(int /*p_arg*/) { return Variant::NIL; }

	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (RETURNS_VALUE) {
			*r_ret = Variant(F(p_args, p_argcount, r_error));
		} else {
			(void)r_ret;
			F(p_args, p_argcount, r_error);
		}
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError discarded;
		call(r_ret, p_args, p_argcount, discarded);
	}

	static void ptr_call(void *r_ret, const void **p_args, int p_argcount) {
		// The body takes Variant pointers: copy the pointed-to values into a temporary array.
		Vector<Variant> args;
		args.resize(p_argcount);
		Vector<const Variant *> argptrs;
		argptrs.resize(p_argcount);
		for (int i = 0; i < p_argcount; i++) {
			args.write[i] = *static_cast<const Variant *>(p_args[i]);
		}
		for (int i = 0; i < p_argcount; i++) {
			argptrs.write[i] = &args[i];
		}
		Callable::CallError discarded;
		if constexpr (RETURNS_VALUE) {
			store_ptr<R>(r_ret, F(const_cast<const Variant **>(argptrs.ptr()), p_argcount, discarded));
		} else {
			(void)r_ret;
			F(const_cast<const Variant **>(argptrs.ptr()), p_argcount, discarded);
		}
	}
};

AHashMap<StringName, UtilityFunctionInfo> utility_function_table;
List<StringName> *utility_function_names = nullptr;

template <typename D>
void register_utility_function(const String &p_name, const Vector<String> &p_argnames, Variant::UtilityFunctionCategory p_category) {
	UtilityFunctionInfo bfi;
	bfi.call_utility = D::call;
	bfi.validated_call_utility = D::validated_call;
	bfi.ptr_call_utility = D::ptr_call;
	bfi.is_vararg = D::IS_VARARG;
	bfi.returns_value = D::RETURNS_VALUE;
	bfi.argcount = D::ARGCOUNT;
	bfi.get_arg_type = D::get_arg_type;
	bfi.return_type = D::RETURN_TYPE;
	bfi.category = p_category;
	::register_utility_function(p_name, p_argnames, bfi);
}

template <typename... Names>
Vector<String> sarray(const Names &...p_names) {
	if constexpr (sizeof...(p_names) == 0) {
		return Vector<String>();
	} else {
		return Vector<String>{ String(p_names)... };
	}
}

const UtilityFunctionInfo *find_utility(const StringName &p_name) {
	return utility_function_table.getptr(p_name);
}

} // namespace

void register_utility_function(const String &p_name, const Vector<String> &p_argnames, const UtilityFunctionInfo &p_info) {
	String name = p_name;
	if (name.begins_with("_")) {
		name = name.substr(1);
	}
	const StringName sname = name;
	ERR_FAIL_COND(utility_function_table.has(sname));

	UtilityFunctionInfo bfi = p_info;
	bfi.argnames = p_argnames;
	if (!bfi.is_vararg && p_argnames.size() != bfi.argcount) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"argnames.size() != bfi.argcount\" is true.", vformat("Wrong number of arguments binding utility function: '%s'.", name).utf8().get_data());
		return;
	}

	utility_function_table.insert(sname, bfi);
	if (utility_function_names == nullptr) {
		utility_function_names = memnew(List<StringName>);
	}
	utility_function_names->push_back(sname);
}

#define FUNCBIND(m_func, m_args, m_category) \
	register_utility_function<FixedUtility<&VariantUtilityFunctions::m_func>>(#m_func, m_args, m_category)
#define FUNCBINDDYN(m_count, m_func, m_args, m_category) \
	register_utility_function<DynamicUtility<m_count, &VariantUtilityFunctions::m_func>>(#m_func, m_args, m_category)
#define FUNCBINDVARARG(m_count, m_func, m_category) \
	register_utility_function<VarArgUtility<&VariantUtilityFunctions::m_func, m_count>>(#m_func, Vector<String>(), m_category)

void Variant::_register_variant_utility_functions() {
	const UtilityFunctionCategory math = UTILITY_CATEGORY_MATH;
	const UtilityFunctionCategory random = UTILITY_CATEGORY_RANDOM;
	const UtilityFunctionCategory general = UTILITY_CATEGORY_GENERAL;

	FUNCBIND(sin, sarray("angle_rad"), math);
	FUNCBIND(cos, sarray("angle_rad"), math);
	FUNCBIND(tan, sarray("angle_rad"), math);
	FUNCBIND(sinh, sarray("x"), math);
	FUNCBIND(cosh, sarray("x"), math);
	FUNCBIND(tanh, sarray("x"), math);
	FUNCBIND(asin, sarray("x"), math);
	FUNCBIND(acos, sarray("x"), math);
	FUNCBIND(atan, sarray("x"), math);
	FUNCBIND(atan2, sarray("y", "x"), math);
	FUNCBIND(asinh, sarray("x"), math);
	FUNCBIND(acosh, sarray("x"), math);
	FUNCBIND(atanh, sarray("x"), math);
	FUNCBIND(sqrt, sarray("x"), math);
	FUNCBIND(fmod, sarray("x", "y"), math);
	FUNCBIND(fposmod, sarray("x", "y"), math);
	FUNCBIND(posmod, sarray("x", "y"), math);
	FUNCBINDDYN(1, floor, sarray("x"), math);
	FUNCBIND(floorf, sarray("x"), math);
	FUNCBIND(floori, sarray("x"), math);
	FUNCBINDDYN(1, ceil, sarray("x"), math);
	FUNCBIND(ceilf, sarray("x"), math);
	FUNCBIND(ceili, sarray("x"), math);
	FUNCBINDDYN(1, round, sarray("x"), math);
	FUNCBIND(roundf, sarray("x"), math);
	FUNCBIND(roundi, sarray("x"), math);
	FUNCBINDDYN(1, abs, sarray("x"), math);
	FUNCBIND(absf, sarray("x"), math);
	FUNCBIND(absi, sarray("x"), math);
	FUNCBINDDYN(1, sign, sarray("x"), math);
	FUNCBIND(signf, sarray("x"), math);
	FUNCBIND(signi, sarray("x"), math);
	FUNCBINDDYN(2, snapped, sarray("x", "step"), math);
	FUNCBIND(snappedf, sarray("x", "step"), math);
	FUNCBIND(snappedi, sarray("x", "step"), math);
	FUNCBIND(pow, sarray("base", "exp"), math);
	FUNCBIND(log, sarray("x"), math);
	FUNCBIND(exp, sarray("x"), math);
	FUNCBIND(is_nan, sarray("x"), math);
	FUNCBIND(is_inf, sarray("x"), math);
	FUNCBIND(is_equal_approx, sarray("a", "b"), math);
	FUNCBIND(is_zero_approx, sarray("x"), math);
	FUNCBIND(is_finite, sarray("x"), math);
	FUNCBIND(ease, sarray("x", "curve"), math);
	FUNCBIND(step_decimals, sarray("x"), math);
	FUNCBINDDYN(3, lerp, sarray("from", "to", "weight"), math);
	FUNCBIND(lerpf, sarray("from", "to", "weight"), math);
	FUNCBIND(cubic_interpolate, sarray("from", "to", "pre", "post", "weight"), math);
	FUNCBIND(cubic_interpolate_angle, sarray("from", "to", "pre", "post", "weight"), math);
	FUNCBIND(cubic_interpolate_in_time, sarray("from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t"), math);
	FUNCBIND(cubic_interpolate_angle_in_time, sarray("from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t"), math);
	FUNCBIND(bezier_interpolate, sarray("start", "control_1", "control_2", "end", "t"), math);
	FUNCBIND(bezier_derivative, sarray("start", "control_1", "control_2", "end", "t"), math);
	FUNCBIND(angle_difference, sarray("from", "to"), math);
	FUNCBIND(lerp_angle, sarray("from", "to", "weight"), math);
	FUNCBIND(inverse_lerp, sarray("from", "to", "weight"), math);
	FUNCBIND(remap, sarray("value", "istart", "istop", "ostart", "ostop"), math);
	FUNCBIND(smoothstep, sarray("from", "to", "x"), math);
	FUNCBIND(move_toward, sarray("from", "to", "delta"), math);
	FUNCBIND(rotate_toward, sarray("from", "to", "delta"), math);
	FUNCBIND(deg_to_rad, sarray("deg"), math);
	FUNCBIND(rad_to_deg, sarray("rad"), math);
	FUNCBIND(linear_to_db, sarray("lin"), math);
	FUNCBIND(db_to_linear, sarray("db"), math);
	FUNCBINDDYN(3, wrap, sarray("value", "min", "max"), math);
	FUNCBIND(wrapi, sarray("value", "min", "max"), math);
	FUNCBIND(wrapf, sarray("value", "min", "max"), math);
	FUNCBINDVARARG(2, max, math);
	FUNCBIND(maxi, sarray("a", "b"), math);
	FUNCBIND(maxf, sarray("a", "b"), math);
	FUNCBINDVARARG(2, min, math);
	FUNCBIND(mini, sarray("a", "b"), math);
	FUNCBIND(minf, sarray("a", "b"), math);
	FUNCBINDDYN(3, clamp, sarray("value", "min", "max"), math);
	FUNCBIND(clampi, sarray("value", "min", "max"), math);
	FUNCBIND(clampf, sarray("value", "min", "max"), math);
	FUNCBIND(nearest_po2, sarray("value"), math);
	FUNCBIND(pingpong, sarray("value", "length"), math);

	FUNCBIND(randomize, sarray(), random);
	FUNCBIND(randi, sarray(), random);
	FUNCBIND(randf, sarray(), random);
	FUNCBIND(randi_range, sarray("from", "to"), random);
	FUNCBIND(randf_range, sarray("from", "to"), random);
	FUNCBIND(randfn, sarray("mean", "deviation"), random);
	FUNCBIND(seed, sarray("base"), random);
	FUNCBIND(rand_from_seed, sarray("seed"), random);

	FUNCBINDDYN(1, weakref, sarray("obj"), general);
	FUNCBIND(_typeof, sarray("variable"), general);
	FUNCBIND(type_convert, sarray("variant", "type"), general);
	FUNCBINDVARARG(1, str, general);
	FUNCBIND(error_string, sarray("error"), general);
	FUNCBIND(type_string, sarray("type"), general);
	FUNCBINDVARARG(1, print, general);
	FUNCBINDVARARG(1, print_rich, general);
	FUNCBINDVARARG(1, printerr, general);
	FUNCBINDVARARG(1, printt, general);
	FUNCBINDVARARG(1, prints, general);
	FUNCBINDVARARG(1, printraw, general);
	FUNCBINDVARARG(1, print_verbose, general);
	FUNCBINDVARARG(1, push_error, general);
	FUNCBINDVARARG(1, push_warning, general);
	FUNCBIND(var_to_str, sarray("variable"), general);
	FUNCBIND(str_to_var, sarray("string"), general);
	FUNCBIND(var_to_bytes, sarray("variable"), general);
	FUNCBIND(bytes_to_var, sarray("bytes"), general);
	FUNCBIND(var_to_bytes_with_objects, sarray("variable"), general);
	FUNCBIND(bytes_to_var_with_objects, sarray("bytes"), general);
	FUNCBIND(hash, sarray("variable"), general);
	FUNCBIND(instance_from_id, sarray("instance_id"), general);
	FUNCBIND(is_instance_id_valid, sarray("id"), general);
	FUNCBIND(is_instance_valid, sarray("instance"), general);
	FUNCBIND(rid_allocate_id, sarray(), general);
	FUNCBIND(rid_from_int64, sarray("base"), general);
	FUNCBIND(is_same, sarray("a", "b"), general);
}

#undef FUNCBIND
#undef FUNCBINDDYN
#undef FUNCBINDVARARG

void Variant::unregister_utility_functions() {
	utility_function_table.reset();
	if (utility_function_names != nullptr) {
		memdelete(utility_function_names);
		utility_function_names = nullptr;
	}
}

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	if (bfi == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}
	if (!bfi->is_vararg) {
		if (p_argcount < bfi->argcount) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = bfi->argcount;
			return;
		}
		if (p_argcount > bfi->argcount) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = bfi->argcount;
			return;
		}
	}
	bfi->call_utility(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return find_utility(p_name) != nullptr;
}

Variant::ValidatedUtilityFunction Variant::get_validated_utility_function(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	return bfi != nullptr ? bfi->validated_call_utility : nullptr;
}

Variant::PTRUtilityFunction Variant::get_ptr_utility_function(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	return bfi != nullptr ? bfi->ptr_call_utility : nullptr;
}

Variant::UtilityFunctionCategory Variant::get_utility_function_category(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	return bfi != nullptr ? bfi->category : UTILITY_CATEGORY_MATH;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	return bfi != nullptr ? bfi->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	return bfi != nullptr ? bfi->get_arg_type(p_arg) : Variant::NIL;
}

String Variant::get_utility_function_argument_name(const StringName &p_name, int p_arg) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	if (bfi == nullptr) {
		return String();
	}
	ERR_FAIL_INDEX_V(p_arg, bfi->argnames.size(), String());
	ERR_FAIL_COND_V(bfi->is_vararg, String());
	return bfi->argnames[p_arg];
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	return bfi != nullptr && bfi->returns_value;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	return bfi != nullptr ? bfi->return_type : Variant::NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	return bfi != nullptr && bfi->is_vararg;
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
	MethodInfo info;
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	if (bfi == nullptr) {
		return info;
	}
	info.name = p_name;
	info.return_value.type = bfi->return_type;
	if (bfi->returns_value && bfi->return_type == Variant::NIL) {
		info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	if (bfi->is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	for (int i = 0; i < bfi->argnames.size(); i++) {
		info.arguments.push_back(PropertyInfo(bfi->get_arg_type(i), bfi->argnames[i]));
	}
	return info;
}

uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = find_utility(p_name);
	ERR_FAIL_NULL_V(bfi, 0);

	uint32_t hash = hash_murmur3_one_32(bfi->is_vararg);
	hash = hash_murmur3_one_32(bfi->returns_value, hash);
	if (bfi->returns_value) {
		hash = hash_murmur3_one_32(bfi->return_type, hash);
	}
	hash = hash_murmur3_one_32(uint32_t(bfi->argcount), hash);
	for (int i = 0; i < bfi->argcount; i++) {
		hash = hash_murmur3_one_32(bfi->get_arg_type(i), hash);
	}
	return hash_fmix32(hash);
}

void Variant::get_utility_function_list(List<StringName, DefaultAllocator> *r_functions) {
	if (utility_function_names == nullptr) {
		return;
	}
	for (const StringName &name : *utility_function_names) {
		r_functions->push_back(name);
	}
}

int Variant::get_utility_function_count() {
	return utility_function_names != nullptr ? utility_function_names->size() : 0;
}
