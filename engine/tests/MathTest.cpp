/*
 * Checks the engine's vector, quaternion, matrix and colour maths against small cases that can be
 * worked out by hand. The tests share no state and can run in any order. Computed vectors go
 * through ExpectNear, which allows for float error, while EXPECT_EQ is kept for results that must
 * come out exactly, such as a clamped Slerp.
 */
#include <gtest/gtest.h>

#include "engine/Math.h"

using namespace engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The Euler(90, 90, 0) case pins the order of the axes: X takes Up to Forward, then Y takes
// Forward to Right. With Y first, Up would stay put and end at Forward.
TEST(Math, RotationsFollowLeftHandedYUpAxes) {
    struct Case {
        Quat q;
        Vec3 in, out;
    } cases[] = {
        {Quat::AngleAxis(90, Vec3::Up()), Vec3::Forward(), Vec3::Right()},
        {Quat::AngleAxis(90, Vec3::Right()), Vec3::Up(), Vec3::Forward()},
        {Quat::AngleAxis(90, Vec3::Forward()), Vec3::Right(), Vec3::Up()},
        {Quat::Euler(0, 90, 0), Vec3::Forward(), Vec3::Right()},
        // Z first, then X, then Y.
        {Quat::Euler(90, 90, 0), Vec3::Up(), Vec3::Right()},
        {Quat::Euler(0, 90, 90), Vec3::Right(), Vec3::Up()},
    };
    for (const auto& c : cases)
        ExpectNear(c.q * c.in, c.out);
}

TEST(Math, EulerAnglesRoundTripInZeroTo360) {
    Vec3 angles[] = {{10, 20, 30}, {-30, 45, 350}, {0, 270, 0}, {80, 10, 5}};
    for (Vec3 a : angles) {
        Vec3 e = Quat::Euler(a).EulerAngles();
        Quat back = Quat::Euler(e);
        // Rotations are compared, not angles, because several angle triples describe one rotation:
        // -30 comes back as 330.
        EXPECT_LT(Quat::Angle(back, Quat::Euler(a)), 0.01f);
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360);
        }
    }
    ExpectNear(Quat::Euler(-30, 45, 350).EulerAngles(), {330, 45, 350}, 1e-3f);
}

TEST(Math, LookRotationAndSlerp) {
    Quat q = Quat::LookRotation({1, 0, 0});
    ExpectNear(q * Vec3::Forward(), {1, 0, 0});
    ExpectNear(q * Vec3::Up(), {0, 1, 0});
    Quat half = Quat::Slerp(Quat::Identity(), Quat::AngleAxis(90, Vec3::Up()), 0.5f);
    EXPECT_NEAR(Quat::Angle(half, Quat::AngleAxis(45, Vec3::Up())), 0, 0.01f);
    // The parameter is clamped.
    EXPECT_EQ(Quat::Slerp(Quat::Identity(), Quat::AngleAxis(90, Vec3::Up()), -1), Quat::Identity());
}

TEST(Math, MatricesInvertAndProject) {
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 2, 2});
    ExpectNear((m.Inverse() * m).MultiplyPoint({4, 5, 6}), {4, 5, 6});
    ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint({1, 1, 1})), {1, 1, 1});
    Mat4 o = Mat4::Ortho(-2, 2, -1, 1, 0.1f, 100);
    // The half-width 2 and half-height 1 both map to 1. The near plane lies at z -0.1, because the
    // view looks down negative z, and maps to depth -1.
    ExpectNear(o.MultiplyPoint({2, 1, -0.1f}), {1, 1, -1});
    Mat4 g = Mat4::GpuProjection(o, true);
    // The GPU form flips y and moves the near depth from -1 to 0.
    ExpectNear(g.MultiplyPoint({2, 1, -0.1f}), {1, -1, 0});
    // A zero scale on one axis has no inverse, so the result is a default Mat4.
    EXPECT_EQ(Mat4::Scale({1, 0, 1}).Inverse(), Mat4{});
}

TEST(Math, VectorAnglesAndApproximateEquality) {
    EXPECT_FLOAT_EQ(Vec3::Angle({1, 0, 0}, {0, 1, 0}), 90);
    // The cross product of x and z is (0, -1, 0); an axis along it gives a positive angle, the
    // opposite axis a negative one.
    EXPECT_FLOAT_EQ(Vec3::SignedAngle({1, 0, 0}, {0, 0, 1}, {0, -1, 0}), 90);
    EXPECT_FLOAT_EQ(Vec3::SignedAngle({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90);
    EXPECT_FLOAT_EQ(Vec2::SignedAngle({1, 0}, {0, 1}), 90);
    EXPECT_EQ(Vec3::Zero().Normalized(), Vec3::Zero());
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Approximately(0.0f, 0.0f));
}

TEST(Math, ColoursConvertToBytesAndHex) {
    // 0.5 * 255 is 127.5, which rounds up to 128, hex 80.
    EXPECT_EQ(ToHexRGBA({1, 0.5f, 0, 1}), "FF8000FF");
    Color c;
    ASSERT_TRUE(ParseHexColor("#888888", c));
    EXPECT_EQ(Color32(c), Color32(0x88, 0x88, 0x88, 255));
    ASSERT_TRUE(ParseHexColor("0f0", c));
    EXPECT_FALSE(ParseHexColor("#12345", c));
    EXPECT_FALSE(ParseHexColor("zz0000", c));
    // Components are clamped before conversion, so 2 gives 255 and -1 gives 0 instead of wrapping
    // round.
    EXPECT_EQ(Color32(Color{2, -1, 0.5f, 1}), Color32(255, 0, 128, 255));
}

}  // namespace
