#pragma once

// Stateless blending of the previous physics tick's transform with the
// current one, for physics interpolation. The 3D path picks, per pair of
// bases, an element-wise blend or a rotation blend. Its quaternion steps make
// no unit checks and report nothing. The fraction is never clamped.

struct Basis;
struct Quaternion;
struct Transform2D;
struct Transform3D;
struct Vector3;

class TransformBlend {
public:
	enum Method {
		BLEND_LERP,
		BLEND_SLERP,
		BLEND_SCALED_SLERP,
	};

	// A flip of handedness between the ticks takes the current axes as they
	// are and blends only the origin.
	static void blend_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, float p_fraction);

	static void blend_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, float p_fraction);
	static void blend_transform_3d_by_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, float p_fraction, Method p_method);

	static void blend_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction);
	static void blend_basis_by_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction, Method p_method);

	static Method choose_method(const Basis &p_a, const Basis &p_b);
	// The method one basis allows; r_quat receives its rotation when one was
	// computed.
	static Method test_basis(Basis p_basis, Quaternion &r_quat);

	static void blend_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction);
	static void blend_basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis &r_result, float p_fraction);

	static Basis basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, float p_fraction);
	static Quaternion basis_to_quaternion_unchecked(const Basis &p_basis);
	static Quaternion quaternion_slerp_unchecked(const Quaternion &p_from, const Quaternion &p_to, float p_fraction);

	// Gram-Schmidt on the columns; returns their former lengths.
	static Vector3 orthonormalize_returning_lengths(Basis &r_basis);
	// A zero vector stays zero and gives 0.
	static float normalize_returning_length(Vector3 &r_vec);

	static bool is_orthogonal(const Basis &p_basis, float p_epsilon);
	// The third axis is not normalised, so it must itself be near unit length.
	static bool is_right_handed_rotation(const Basis &p_basis);

	// A cheap scalar summary of a transform.
	static float transform_checksum(const Transform3D &p_transform);
};
