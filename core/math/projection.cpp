#include "core/math/projection.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

// ---- builders ----

Projection Projection::create_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

Projection Projection::create_perspective_hmd(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov, int p_eye, float p_intraocular_dist, float p_convergence_dist) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye, p_intraocular_dist, p_convergence_dist);
	return proj;
}

Projection Projection::create_for_hmd(int p_eye, float p_aspect, float p_intraocular_dist, float p_display_width, float p_display_to_lens, float p_oversample, float p_z_near, float p_z_far) {
	Projection proj;
	proj.set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens, p_oversample, p_z_near, p_z_far);
	return proj;
}

Projection Projection::create_orthogonal(float p_left, float p_right, float p_bottom, float p_top, float p_z_near, float p_z_far) {
	Projection proj;
	proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_z_near, p_z_far);
	return proj;
}

Projection Projection::create_orthogonal_aspect(float p_size, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_orthogonal(p_size, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

Projection Projection::create_frustum(float p_left, float p_right, float p_bottom, float p_top, float p_near, float p_far) {
	Projection proj;
	proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return proj;
}

Projection Projection::create_frustum_aspect(float p_size, float p_aspect, const Vector2 &p_offset, float p_near, float p_far, bool p_flip_fov) {
	Projection proj;
	proj.set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
	return proj;
}

Projection Projection::create_depth_correction(bool p_flip_y) {
	Projection proj;
	proj.set_depth_correction(p_flip_y);
	return proj;
}

Projection Projection::create_light_atlas_rect(const Rect2 &p_rect) {
	Projection proj;
	proj.set_light_atlas_rect(p_rect);
	return proj;
}

Projection Projection::create_fit_aabb(const AABB &p_aabb) {
	Projection proj;
	proj.set_fit_aabb(p_aabb);
	return proj;
}

// ---- setters ----

namespace {

// A horizontal angle in degrees turned into the vertical one for the aspect.
// The radians come from a float product; the rest runs in double.
float _horizontal_to_vertical_fov(float p_fov_degrees, float p_aspect) {
	return (float)Math::rad_to_deg(2.0 * Math::atan(Math::tan((double)Math::deg_to_rad(p_fov_degrees) * 0.5) / p_aspect));
}

} // namespace

void Projection::set_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		p_fovy_degrees = _horizontal_to_vertical_fov(p_fovy_degrees, p_aspect);
	}

	const float radians = (float)Math::deg_to_rad(p_fovy_degrees / 2.0);
	const float delta_z = p_z_far - p_z_near;
	const float sine = Math::sin(radians);

	if ((delta_z == 0) || (sine == 0) || (p_aspect == 0)) {
		return;
	}
	const float cotangent = Math::cos(radians) / sine;

	set_identity();
	columns[0][0] = cotangent / p_aspect;
	columns[1][1] = cotangent;
	columns[2][2] = -(p_z_far + p_z_near) / delta_z;
	columns[2][3] = -1;
	columns[3][2] = -2 * p_z_near * p_z_far / delta_z;
	columns[3][3] = 0;
}

void Projection::set_perspective(float p_fovy_degrees, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov, int p_eye, float p_intraocular_dist, float p_convergence_dist) {
	if (p_flip_fov) {
		p_fovy_degrees = _horizontal_to_vertical_fov(p_fovy_degrees, p_aspect);
	}

	const float ymax = p_z_near * Math::tan(Math::deg_to_rad(p_fovy_degrees / 2.0));
	const float xmax = ymax * p_aspect;
	const float frustum_shift = (p_intraocular_dist / 2.0) * p_z_near / p_convergence_dist;

	float left;
	float right;
	float model_translation;
	switch (p_eye) {
		case 1: { // Left eye.
			left = -xmax + frustum_shift;
			right = xmax + frustum_shift;
			model_translation = p_intraocular_dist / 2.0;
		} break;
		case 2: { // Right eye.
			left = -xmax - frustum_shift;
			right = xmax - frustum_shift;
			model_translation = -p_intraocular_dist / 2.0;
		} break;
		default: { // Mono.
			left = -xmax;
			right = xmax;
			model_translation = 0.0f;
		} break;
	}

	set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);

	// The eye sits half the intraocular distance off centre.
	Projection eye_offset;
	eye_offset.columns[3][0] = model_translation;
	*this = *this * eye_offset;
}

void Projection::set_for_hmd(int p_eye, float p_aspect, float p_intraocular_dist, float p_display_width, float p_display_to_lens, float p_oversample, float p_z_near, float p_z_far) {
	// Lens-centred frustum extents at unit distance: f1 towards the nose,
	// f2 towards the outer edge, f3 vertical.
	float f1 = (p_intraocular_dist * 0.5) / p_display_to_lens;
	float f2 = ((p_display_width - p_intraocular_dist) * 0.5) / p_display_to_lens;
	float f3 = (p_display_width * 0.25) / p_display_to_lens;

	// Oversampling widens the view by the same amount on both sides.
	const double add = ((f1 + f2) * (p_oversample - 1.0)) * 0.5;
	f1 += add;
	f2 += add;
	f3 = f3 * p_oversample / p_aspect;

	switch (p_eye) {
		case 1: { // Left eye.
			set_frustum(-f2 * p_z_near, f1 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		case 2: { // Right eye.
			set_frustum(-f1 * p_z_near, f2 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		default: {
		} break;
	}
}

void Projection::set_orthogonal(float p_left, float p_right, float p_bottom, float p_top, float p_z_near, float p_z_far) {
	set_identity();
	columns[0][0] = 2.0f / (p_right - p_left);
	columns[1][1] = 2.0f / (p_top - p_bottom);
	columns[2][2] = -2.0f / (p_z_far - p_z_near);
	columns[3][0] = -((p_right + p_left) / (p_right - p_left));
	columns[3][1] = -((p_top + p_bottom) / (p_top - p_bottom));
	columns[3][2] = -((p_z_far + p_z_near) / (p_z_far - p_z_near));
	columns[3][3] = 1.0f;
}

void Projection::set_orthogonal(float p_size, float p_aspect, float p_z_near, float p_z_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_orthogonal(-p_size * 0.5f, p_size * 0.5f, -p_size / p_aspect * 0.5f, p_size / p_aspect * 0.5f, p_z_near, p_z_far);
}

void Projection::set_frustum(float p_left, float p_right, float p_bottom, float p_top, float p_near, float p_far) {
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	columns[0] = Vector4(2 * p_near / (p_right - p_left), 0, 0, 0);
	columns[1] = Vector4(0, 2 * p_near / (p_top - p_bottom), 0, 0);
	columns[2] = Vector4((p_right + p_left) / (p_right - p_left), (p_top + p_bottom) / (p_top - p_bottom), -(p_far + p_near) / (p_far - p_near), -1);
	columns[3] = Vector4(0, 0, -2 * p_far * p_near / (p_far - p_near), 0);
}

void Projection::set_frustum(float p_size, float p_aspect, const Vector2 &p_offset, float p_near, float p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_frustum(p_offset.x - p_size * 0.5f, p_offset.x + p_size * 0.5f, p_offset.y - p_size / p_aspect * 0.5f, p_offset.y + p_size / p_aspect * 0.5f, p_near, p_far);
}

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
	const float depth_scale = p_remap_z ? 0.5f : 1.0f;
	columns[0] = Vector4(1, 0, 0, 0);
	columns[1] = Vector4(0, p_flip_y ? -1 : 1, 0, 0);
	columns[2] = Vector4(0, 0, p_reverse_z ? -depth_scale : depth_scale, 0);
	columns[3] = Vector4(0, 0, p_remap_z ? 0.5f : 0.0f, 1);
}

void Projection::set_light_bias() {
	columns[0] = Vector4(0.5f, 0, 0, 0);
	columns[1] = Vector4(0, 0.5f, 0, 0);
	columns[2] = Vector4(0, 0, 0.5f, 0);
	columns[3] = Vector4(0.5f, 0.5f, 0.5f, 1);
}

void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
	columns[0] = Vector4(p_rect.size.x, 0, 0, 0);
	columns[1] = Vector4(0, p_rect.size.y, 0, 0);
	columns[2] = Vector4(0, 0, 1, 0);
	columns[3] = Vector4(p_rect.position.x, p_rect.position.y, 0, 1);
}

void Projection::set_fit_aabb(const AABB &p_aabb) {
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;

	set_zero();
	for (int i = 0; i < 3; i++) {
		columns[i][i] = 2 / (max[i] - min[i]);
		columns[3][i] = -(max[i] + min[i]) / (max[i] - min[i]);
	}
	columns[3][3] = 1;
}

void Projection::set_identity() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = (i == j) ? 1 : 0;
		}
	}
}

void Projection::set_zero() {
	for (Vector4 &column : columns) {
		column = Vector4();
	}
}

void Projection::set_scale(const Vector3 &p_scale) {
	set_identity();
	columns[0][0] = p_scale.x;
	columns[1][1] = p_scale.y;
	columns[2][2] = p_scale.z;
}

// ---- modifiers ----

void Projection::adjust_perspective_znear(float p_new_znear) {
	const float zfar = get_z_far();
	const float znear = p_new_znear;

	const float delta_z = zfar - znear;
	columns[2][2] = -(zfar + znear) / delta_z;
	columns[3][2] = -2 * znear * zfar / delta_z;
}

Projection Projection::perspective_znear_adjusted(float p_new_znear) const {
	Projection proj = *this;
	proj.adjust_perspective_znear(p_new_znear);
	return proj;
}

void Projection::add_jitter_offset(const Vector2 &p_offset) {
	columns[3][0] += p_offset.x;
	columns[3][1] += p_offset.y;
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
	Projection proj = *this;
	proj.add_jitter_offset(p_offset);
	return proj;
}

void Projection::flip_y() {
	columns[1] = -columns[1];
}

Projection Projection::flipped_y() const {
	Projection proj = *this;
	proj.flip_y();
	return proj;
}

void Projection::invert() {
	// [M | I] by rows; the row pointers are swapped for pivoting, so the
	// matrix itself is only touched once every pivot has passed.
	float temp[4][8];
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			temp[i][j] = columns[j][i];
			temp[i][j + 4] = (i == j) ? 1.0f : 0.0f;
		}
	}
	float *r0 = temp[0];
	float *r1 = temp[1];
	float *r2 = temp[2];
	float *r3 = temp[3];

	// One bottom-up pass per column: a row moves up only past a strictly
	// smaller magnitude, so ties keep the upper row as the pivot.
	if (Math::abs(r3[0]) > Math::abs(r2[0])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[0]) > Math::abs(r1[0])) {
		SWAP(r2, r1);
	}
	if (Math::abs(r1[0]) > Math::abs(r0[0])) {
		SWAP(r1, r0);
	}
	ERR_FAIL_COND(0.0 == r0[0]);

	float m1 = r1[0] / r0[0];
	float m2 = r2[0] / r0[0];
	float m3 = r3[0] / r0[0];
	for (int j = 1; j < 4; j++) {
		const float s = r0[j];
		r1[j] -= m1 * s;
		r2[j] -= m2 * s;
		r3[j] -= m3 * s;
	}
	// Most of the identity half is still zero; those columns stay as they are.
	for (int j = 4; j < 8; j++) {
		const float s = r0[j];
		if (s != 0.0f) {
			r1[j] -= m1 * s;
			r2[j] -= m2 * s;
			r3[j] -= m3 * s;
		}
	}

	if (Math::abs(r3[1]) > Math::abs(r2[1])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[1]) > Math::abs(r1[1])) {
		SWAP(r2, r1);
	}
	ERR_FAIL_COND(0.0 == r1[1]);

	m2 = r2[1] / r1[1];
	m3 = r3[1] / r1[1];
	for (int j = 2; j < 4; j++) {
		const float s = r1[j];
		r2[j] -= m2 * s;
		r3[j] -= m3 * s;
	}
	for (int j = 4; j < 8; j++) {
		const float s = r1[j];
		if (s != 0.0f) {
			r2[j] -= m2 * s;
			r3[j] -= m3 * s;
		}
	}

	if (Math::abs(r3[2]) > Math::abs(r2[2])) {
		SWAP(r3, r2);
	}
	ERR_FAIL_COND(0.0 == r2[2]);

	m3 = r3[2] / r2[2];
	for (int j = 3; j < 8; j++) {
		r3[j] -= m3 * r2[j];
	}

	ERR_FAIL_COND(0.0 == r3[3]);

	// Back substitution, each row scaled by the reciprocal of its pivot.
	float s = 1.0f / r3[3];
	for (int j = 4; j < 8; j++) {
		r3[j] *= s;
	}

	m2 = r2[3];
	s = 1.0f / r2[2];
	for (int j = 4; j < 8; j++) {
		r2[j] = s * (r2[j] - r3[j] * m2);
	}
	m1 = r1[3];
	for (int j = 4; j < 8; j++) {
		r1[j] -= r3[j] * m1;
	}
	float m0 = r0[3];
	for (int j = 4; j < 8; j++) {
		r0[j] -= r3[j] * m0;
	}

	m1 = r1[2];
	s = 1.0f / r1[1];
	for (int j = 4; j < 8; j++) {
		r1[j] = s * (r1[j] - r2[j] * m1);
	}
	m0 = r0[2];
	for (int j = 4; j < 8; j++) {
		r0[j] -= r2[j] * m0;
	}

	m0 = r0[1];
	s = 1.0f / r0[0];
	for (int j = 4; j < 8; j++) {
		r0[j] = s * (r0[j] - r1[j] * m0);
	}

	const float *rows[4] = { r0, r1, r2, r3 };
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[j][i] = rows[i][j + 4];
		}
	}
}

Projection Projection::inverse() const {
	Projection proj = *this;
	proj.invert();
	return proj;
}

// ---- queries ----

float Projection::get_z_near() const {
	return (columns[3][3] + columns[3][2]) / (columns[2][3] + columns[2][2]);
}

float Projection::get_z_far() const {
	return (columns[3][3] - columns[3][2]) / (columns[2][3] - columns[2][2]);
}

Vector2 Projection::get_viewport_half_extents() const {
	// The w of a point on the near plane, straight ahead.
	const float w = columns[3][3] - get_z_near() * columns[2][3];
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

Vector2 Projection::get_far_plane_half_extents() const {
	const float w = columns[3][3] - get_z_far() * columns[2][3];
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

float Projection::get_aspect() const {
	return columns[1][1] / columns[0][0];
}

float Projection::get_fov() const {
	if (columns[2][0] == 0) {
		return Math::rad_to_deg(2 * Math::atan2(1.0f, columns[0][0]));
	}
	// Off-centre: the left and right edges make different angles with -Z.
	return Math::rad_to_deg(Math::atan2(columns[2][0] + 1, columns[0][0]) - Math::atan2(columns[2][0] - 1, columns[0][0]));
}

float Projection::get_lod_multiplier() const {
	return 2.0f / columns[0][0];
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
	const float width = 2 * get_viewport_half_extents().x;
	return int(p_for_pixel_width / width);
}

bool Projection::is_orthogonal() const {
	return columns[2][3] == 0.0f;
}

float Projection::determinant() const {
	// Every permutation of the rows, in a fixed order and without any
	// reassociation, so the sum is the same on every target.
	float sum = 0.0f;
	bool first = true;
	for (int rw = 0; rw < 4; rw++) {
		for (int rz = 0; rz < 4; rz++) {
			if (rz == rw) {
				continue;
			}
			for (int ry = 0; ry < 4; ry++) {
				if (ry == rw || ry == rz) {
					continue;
				}
				const int rx = 6 - rw - rz - ry;
				const int rows[4] = { rx, ry, rz, rw };
				int inversions = 0;
				for (int i = 0; i < 4; i++) {
					for (int j = i + 1; j < 4; j++) {
						inversions += rows[i] > rows[j];
					}
				}
				float term = columns[0][rx] * columns[1][ry] * columns[2][rz] * columns[3][rw];
				if (inversions & 1) {
					term = -term;
				}
				if (first) {
					sum = term;
					first = false;
				} else {
					sum += term;
				}
			}
		}
	}
	return sum;
}

Plane Projection::get_projection_plane(Planes p_plane) const {
	// Row r of the matrix: R_r = (x[r], y[r], z[r], w[r]).
	const auto row = [this](int p_row) {
		return Vector4(columns[0][p_row], columns[1][p_row], columns[2][p_row], columns[3][p_row]);
	};
	const Vector4 r3 = row(3);
	Vector4 sum;
	switch (p_plane) {
		case PLANE_NEAR:
			sum = r3 + row(2);
			break;
		case PLANE_FAR:
			sum = r3 - row(2);
			break;
		case PLANE_LEFT:
			sum = r3 + row(0);
			break;
		case PLANE_TOP:
			sum = r3 - row(1);
			break;
		case PLANE_RIGHT:
			sum = r3 - row(0);
			break;
		case PLANE_BOTTOM:
			sum = r3 + row(1);
			break;
		default:
			return Plane();
	}
	Plane plane(-sum.x, -sum.y, -sum.z, sum.w);
	plane.normalize();
	return plane;
}

Vector<Plane> Projection::get_projection_planes(const Transform3D &p_transform) const {
	// Normals go through the inverse transpose so that they stay
	// perpendicular under non-uniform scale.
	const Basis normal_basis = p_transform.basis.inverse().transposed();

	Vector<Plane> planes;
	planes.resize(6);
	Plane *w = planes.ptrw();
	for (int i = 0; i < 6; i++) {
		const Plane plane = get_projection_plane(Planes(i));
		const Vector3 point = p_transform.xform(plane.normal * plane.d);
		const Vector3 normal = normal_basis.xform(plane.normal).normalized();
		w[i] = Plane(normal, normal.dot(point));
	}
	return planes;
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const {
	const Vector<Plane> planes = get_projection_planes(Transform3D());
	const Planes intersections[8][3] = {
		{ PLANE_FAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM },
	};

	for (int i = 0; i < 8; i++) {
		Vector3 point;
		const bool res = planes[intersections[i][0]].intersect_3(planes[intersections[i][1]], planes[intersections[i][2]], &point);
		ERR_FAIL_COND_V(!res, false);
		p_8points[i] = p_transform.xform(point);
	}
	return true;
}

Vector4 Projection::xform(const Vector4 &p_vec4) const {
	return Vector4(
			columns[0][0] * p_vec4.x + columns[1][0] * p_vec4.y + columns[2][0] * p_vec4.z + columns[3][0] * p_vec4.w,
			columns[0][1] * p_vec4.x + columns[1][1] * p_vec4.y + columns[2][1] * p_vec4.z + columns[3][1] * p_vec4.w,
			columns[0][2] * p_vec4.x + columns[1][2] * p_vec4.y + columns[2][2] * p_vec4.z + columns[3][2] * p_vec4.w,
			columns[0][3] * p_vec4.x + columns[1][3] * p_vec4.y + columns[2][3] * p_vec4.z + columns[3][3] * p_vec4.w);
}

Plane Projection::xform_plane(const Plane &p_plane) const {
	const Vector4 v = xform(Vector4(p_plane.normal.x, p_plane.normal.y, p_plane.normal.z, p_plane.d));
	return Plane(v.x, v.y, v.z, v.w);
}

Vector4 Projection::xform_transposed(const Vector4 &p_vec4) const {
	return Vector4(columns[0].dot(p_vec4), columns[1].dot(p_vec4), columns[2].dot(p_vec4), columns[3].dot(p_vec4));
}

bool Projection::is_same(const Projection &p_projection) const {
	return columns[0].is_same(p_projection.columns[0]) && columns[1].is_same(p_projection.columns[1]) && columns[2].is_same(p_projection.columns[2]) && columns[3].is_same(p_projection.columns[3]);
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection result;
	for (int j = 0; j < 4; j++) {
		result.columns[j] = xform(p_matrix.columns[j]);
	}
	return result;
}

// ---- conversions ----

Projection::Projection(const Transform3D &p_transform) {
	const Basis &b = p_transform.basis;
	columns[0] = Vector4(b.rows[0][0], b.rows[1][0], b.rows[2][0], 0);
	columns[1] = Vector4(b.rows[0][1], b.rows[1][1], b.rows[2][1], 0);
	columns[2] = Vector4(b.rows[0][2], b.rows[1][2], b.rows[2][2], 0);
	columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}

Projection::operator Transform3D() const {
	Transform3D tr;
	tr.basis = Basis(
			columns[0][0], columns[1][0], columns[2][0],
			columns[0][1], columns[1][1], columns[2][1],
			columns[0][2], columns[1][2], columns[2][2]);
	tr.origin = Vector3(columns[3][0], columns[3][1], columns[3][2]);
	return tr;
}

Projection::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) + ", W: " + String(columns[3]) + "]";
}
