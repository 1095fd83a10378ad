#pragma once

// The global utility functions that scripts call by bare name (sin, lerp,
// randi, print, str, instance_from_id, ...): their native bodies and the
// registry record each one is registered with. The registry's queries are
// static members of Variant (variant.h, group "variant_utility.cpp").

#include "core/variant/variant.h"

// One registered function. Filled once at start-up and only read afterwards.
struct UtilityFunctionInfo {
	// Tests and converts the arguments itself and reports through r_error.
	void (*call_utility)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = nullptr;
	// The caller guarantees the count and the types.
	Variant::ValidatedUtilityFunction validated_call_utility = nullptr;
	// Arguments and result are native values of the declared types (a Variant for NIL).
	Variant::PTRUtilityFunction ptr_call_utility = nullptr;
	// One per declared argument; empty for variadic functions.
	Vector<String> argnames;
	bool is_vararg = false;
	bool returns_value = false;
	int32_t argcount = 0;
	// NIL for every index outside the declared arguments, and always for variadic functions.
	Variant::Type (*get_arg_type)(int p_arg) = nullptr;
	// NIL with returns_value set means any value.
	Variant::Type return_type = Variant::NIL;
	Variant::UtilityFunctionCategory category = Variant::UTILITY_CATEGORY_MATH;
};

// Adds one record under p_name (a leading "_" is dropped). A name already
// registered, or a non-variadic record whose names do not match its count,
// is reported and leaves the registry unchanged. Start-up goes through the
// per-function descriptors; this form is open for tools and tests.
void register_utility_function(const String &p_name, const Vector<String> &p_argnames, const UtilityFunctionInfo &p_info);

// The native bodies. Fixed-type functions take and give doubles, 64-bit
// integers and bools; the dynamically typed ones take Variants and fill a
// call-error record.
struct VariantUtilityFunctions {
	// Math.
	static double sin(double p_x);
	static double cos(double p_x);
	static double tan(double p_x);
	static double sinh(double p_x);
	static double cosh(double p_x);
	static double tanh(double p_x);
	static double asin(double p_x);
	static double acos(double p_x);
	static double atan(double p_x);
	static double atan2(double p_y, double p_x);
	static double asinh(double p_x);
	static double acosh(double p_x);
	static double atanh(double p_x);
	static double sqrt(double p_x);
	static double fmod(double p_b, double p_r);
	static double fposmod(double p_b, double p_r);
	// p_y == 0 is reported and gives 0.
	static int64_t posmod(int64_t p_x, int64_t p_y);
	static Variant floor(const Variant &p_x, Callable::CallError &r_error);
	static double floorf(double p_x);
	static int64_t floori(double p_x);
	static Variant ceil(const Variant &p_x, Callable::CallError &r_error);
	static double ceilf(double p_x);
	static int64_t ceili(double p_x);
	static Variant round(const Variant &p_x, Callable::CallError &r_error);
	static double roundf(double p_x);
	static int64_t roundi(double p_x);
	static Variant abs(const Variant &p_x, Callable::CallError &r_error);
	static double absf(double p_x);
	static int64_t absi(int64_t p_x);
	static Variant sign(const Variant &p_x, Callable::CallError &r_error);
	static double signf(double p_x);
	static int64_t signi(int64_t p_x);
	static Variant snapped(const Variant &p_x, const Variant &p_step, Callable::CallError &r_error);
	static double snappedf(double p_x, double p_step);
	static int64_t snappedi(double p_x, int64_t p_step);
	static double pow(double p_x, double p_y);
	static double log(double p_x);
	static double exp(double p_x);
	static bool is_nan(double p_x);
	static bool is_inf(double p_x);
	static bool is_equal_approx(double p_x, double p_y);
	static bool is_zero_approx(double p_x);
	static bool is_finite(double p_x);
	static double ease(double p_x, double p_curve);
	static int64_t step_decimals(double p_step);
	static Variant lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight, Callable::CallError &r_error);
	static double lerpf(double p_from, double p_to, double p_weight);
	static double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight);
	static double cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post, double p_weight);
	static double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t);
	static double cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t);
	static double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
	static double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
	static double angle_difference(double p_from, double p_to);
	static double lerp_angle(double p_from, double p_to, double p_weight);
	static double inverse_lerp(double p_from, double p_to, double p_weight);
	static double remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop);
	static double smoothstep(double p_from, double p_to, double p_val);
	static double move_toward(double p_from, double p_to, double p_delta);
	static double rotate_toward(double p_from, double p_to, double p_delta);
	static double deg_to_rad(double p_angle_deg);
	static double rad_to_deg(double p_angle_rad);
	static double linear_to_db(double p_linear);
	static double db_to_linear(double p_db);
	static Variant wrap(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error);
	static int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max);
	static double wrapf(double p_value, double p_min, double p_max);
	static Variant max(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int64_t maxi(int64_t p_a, int64_t p_b);
	static double maxf(double p_a, double p_b);
	static Variant min(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int64_t mini(int64_t p_a, int64_t p_b);
	static double minf(double p_a, double p_b);
	static Variant clamp(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error);
	static int64_t clampi(int64_t p_value, int64_t p_min, int64_t p_max);
	static double clampf(double p_value, double p_min, double p_max);
	static int64_t nearest_po2(int64_t p_x);
	static double pingpong(double p_value, double p_length);

	// Random (the process-wide generator).
	static void randomize();
	static int64_t randi();
	static double randf();
	static int64_t randi_range(int64_t p_from, int64_t p_to);
	static double randf_range(double p_from, double p_to);
	static double randfn(double p_mean, double p_deviation);
	static void seed(int64_t p_s);
	static PackedInt64Array rand_from_seed(int64_t p_seed);

	// General.
	static Variant weakref(const Variant &p_obj, Callable::CallError &r_error);
	static int64_t _typeof(const Variant &p_obj);
	static Variant type_convert(const Variant &p_variant, int64_t p_type);
	static String str(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static String error_string(int64_t p_error);
	static String type_string(int64_t p_type);
	static void print(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Parenthesised: print_verbose is also the logging macro.
	static void(print_verbose)(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// The value in the text syntax, written in compatibility mode.
	static String var_to_str(const Variant &p_var);
	// The parsed value; NIL when the parser stored nothing. Parse errors are not reported.
	static Variant str_to_var(const String &p_var);
	// The value's binary encoding; objects by identifier, or in full (class
	// and stored properties) with objects. Empty when encoding fails.
	static PackedByteArray var_to_bytes(const Variant &p_var);
	static PackedByteArray var_to_bytes_with_objects(const Variant &p_var);
	// The value decoded from the whole array; NIL when decoding fails (the
	// decoder reports why). Objects in full are refused unless allowed.
	static Variant bytes_to_var(const PackedByteArray &p_arr);
	static Variant bytes_to_var_with_objects(const PackedByteArray &p_arr);
	static int64_t hash(const Variant &p_arr);
	static Object *instance_from_id(int64_t p_id);
	static bool is_instance_id_valid(int64_t p_id);
	static bool is_instance_valid(const Variant &p_instance);
	static int64_t rid_allocate_id();
	static ::RID rid_from_int64(int64_t p_base);
	static bool is_same(const Variant &p_a, const Variant &p_b);
};
