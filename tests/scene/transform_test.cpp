// Transform nodes and matrices against hand-computed values: composition order, the double
// intermediates of rotations, truncation, the screen rectangle, conversions, the draw pass and
// the matrix stack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scene/transform_node.h"

namespace {

Point Map(const Matrix4& m, float x, float y, float z = 0) {
  const float in[3] = {x, y, z};
  int16_t out[2];
  m.TransformPoint(in, out);
  return {out[0], out[1]};
}

bool SameMatrix(const Matrix4& a, const Matrix4& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

TEST(Transform, NewNodeDefaults) {
  TransformNode n;
  EXPECT_EQ(n.transform_flags, kApplyPivot | kApplyScale);
  EXPECT_EQ(n.matrix, &g_draw_matrix);
  EXPECT_TRUE(SameMatrix(g_draw_matrix, Matrix4(1)));
  EXPECT_EQ(n.scale.x, 1.0f);
  EXPECT_EQ(n.update_callback, nullptr);
  EXPECT_TRUE(n.visible());
  TransformParams p;
  EXPECT_EQ(p.scale.z, 1.0f);
  EXPECT_EQ(p.position.x, 0.0f);
}

// One node's transform applied to the identity, then a local point through it.
TEST(Transform, NodeTransformTable) {
  struct Case {
    const char* what;
    int32_t flags;
    Angles3 rot_b, rot_a;
    Vec3f position, pivot;
    float scale;
    Vec3f point;
    Point want;
  };
  const Case cases[] = {
      {"pivot and scale", 3, {}, {}, {10, 20, 0}, {5, 5, 0}, 2, {5, 5, 0}, {10, 20}},
      {"pivot and scale, other point", 3, {}, {}, {10, 20, 0}, {5, 5, 0}, 2, {7, 6, 0}, {14, 22}},
      {"half turn as rotation B", 4, {0, 0, 32768}, {}, {100, 0, 0}, {}, 1, {10, 0, 0}, {90, 0}},
      {"half turn as rotation A", 8, {}, {0, 0, 32768}, {100, 0, 0}, {}, 1, {10, 0, 0}, {-110, 0}},
      // cos of the single-precision quarter turn is -4.37e-8: 100 - 4.4e-7 truncates to 99.
      {"quarter turn as rotation B", 4, {0, 0, 16384}, {}, {100, 0, 0}, {}, 1, {10, 0, 0}, {99, 10}},
      {"flags off ignore everything but position",
       0,
       {0, 0, 16384},
       {0, 0, 16384},
       {3, 4, 0},
       {5, 5, 0},
       3,
       {1, 1, 0},
       {4, 5}},
      {"all four", 15, {0, 0, 32768}, {0, 0, 32768}, {100, 0, 0}, {2, 0, 0}, 2, {12, 0, 0}, {-80, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TransformNode n;
    n.transform_flags = k.flags;
    n.rotation_b = k.rot_b;
    n.rotation_a = k.rot_a;
    n.position = k.position;
    n.pivot = k.pivot;
    n.scale = {k.scale, k.scale, 1};
    Matrix4 m;
    n.ApplyTransform(&m);
    EXPECT_EQ(Map(m, k.point.x, k.point.y, k.point.z), k.want);
  }
  TransformNode n;
  n.ApplyTransform(nullptr);
  n.AccumulateParams(nullptr);
}

TEST(Transform, AnglesUseTheLowSixteenBits) {
  Matrix4 a, b, c, d;
  a.RotateZ(100);
  b.RotateZ(65636);
  c.RotateZ(-65436);
  d.Rotate(65636, 65536 + 7, 100 - 65536 * 3);
  EXPECT_TRUE(SameMatrix(a, b));
  EXPECT_TRUE(SameMatrix(a, c));
  Matrix4 e;
  e.Rotate(100, 7, 100);
  EXPECT_TRUE(SameMatrix(d, e));
  EXPECT_FALSE(SameMatrix(a, Matrix4(1)));
}

TEST(Transform, OperationsActInReverseOrderOfApplication) {
  // Translate then scale: the scale acts first on the point.
  Matrix4 ts;
  ts.Translate(5, 0, 0);
  ts.Scale(2, 1, 1);
  EXPECT_EQ(Map(ts, 1, 0), (Point{7, 0}));
  Matrix4 st;
  st.Scale(2, 1, 1);
  st.Translate(5, 0, 0);
  EXPECT_EQ(Map(st, 1, 0), (Point{12, 0}));

  // Translate then a half turn: the point turns, then moves.
  Matrix4 tr;
  tr.Translate(10, 0, 0);
  tr.RotateZ(32768);
  EXPECT_EQ(Map(tr, 3, 0), (Point{7, 0}));
  Matrix4 rt;
  rt.RotateZ(32768);
  rt.Translate(10, 0, 0);
  EXPECT_EQ(Map(rt, 3, 0), (Point{-13, 0}));

  // Rotate (x, y, z) is RotateY, then RotateX, then RotateZ: Z acts first, Y last.
  Matrix4 r;
  r.Rotate(16384, 16384, 0);
  EXPECT_EQ(Map(r, 0, 10, 0), (Point{10, 0}));
  EXPECT_EQ(Map(r, 0, 0, 10), (Point{0, -10}));
  Matrix4 yx;  // the other order sends (0, 10, 0) elsewhere
  yx.RotateX(16384);
  yx.RotateY(16384);
  EXPECT_EQ(Map(yx, 0, 10, 0), (Point{0, 0}));

  // Quarter turns about x and y move the axes as row vectors do.
  Matrix4 x;
  x.RotateX(16384);
  EXPECT_EQ(Map(x, 0, 10, 0), (Point{0, 0}));    // y turns into z
  EXPECT_EQ(Map(x, 0, 0, 10), (Point{0, -10}));  // z turns into -y
  Matrix4 y;
  y.RotateY(16384);
  EXPECT_EQ(Map(y, 0, 0, 10), (Point{10, 0}));  // z turns into x

  // The pointer forms are the same operations.
  const float v[3] = {3, 4, 5};
  Matrix4 p, q;
  p.Translate(v);
  p.Scale(v);
  q.Translate(3, 4, 5);
  q.Scale(3, 4, 5);
  EXPECT_TRUE(SameMatrix(p, q));
}

TEST(Transform, TransformPointTruncatesTowardZero) {
  struct Case {
    float tx, ty;
    Point want;
  };
  const Case cases[] = {{2.9f, -2.9f, {2, -2}},
                        {-0.5f, 0.5f, {0, 0}},
                        {40000, -40000, {32767, -32768}},
                        {32767.5f, -32768.5f, {32767, -32768}}};
  for (const Case& k : cases) {
    Matrix4 m;
    m.Translate(k.tx, k.ty, 0);
    EXPECT_EQ(Map(m, 0, 0), k.want) << k.tx;
  }
}

TEST(Transform, FixedMatrixIdentityAndCopy) {
  FixedMatrix4 f;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f.m[i], i % 5 == 0 ? 0x10000 : 0) << i;
  f.m[3] = 42;
  FixedMatrix4 g = f;
  EXPECT_EQ(std::memcmp(f.m, g.m, sizeof(f.m)), 0);
  EXPECT_FALSE(SameMatrix(Matrix4(0), Matrix4(1)));
  Matrix4 zero(0);
  for (float e : zero.m) EXPECT_EQ(e, 0.0f);
}

TEST(Transform, ScreenRectAndConversions) {
  TransformGroup parent;
  parent.scale = {2, 2, 1};
  parent.position = {5, 5, 0};
  auto* group = new TransformGroup;
  parent.Adopt(group);
  group->width = 100;
  group->height = 50;
  group->position = {10, 20, 0};
  Rect r;
  group->GetScreenRect(&r);
  EXPECT_EQ(r, (Rect{25, 45, 225, 145}));

  TransformNode plain;  // a bare TransformNode leaves the rectangle alone
  Rect untouched{1, 2, 3, 4};
  plain.GetScreenRect(&untouched);
  EXPECT_EQ(untouched, (Rect{1, 2, 3, 4}));

  // A node whose screen origin is (15, 25): offsets only, nothing rotated or scaled.
  TransformGroup root;
  root.position = {5, 5, 0};
  root.rotation_b = {0, 0, 16384};  // rotation B turns only the root's own contents
  auto* node = new TransformNode;
  root.Adopt(node);
  node->position = {10, 20, 0};
  node->scale = {3, 3, 1};
  root.transform_flags = 3;
  Point p{20, 30};
  node->ScreenToLocal(&p, 1);
  EXPECT_EQ(p, (Point{5, 5}));
  node->LocalToScreen(&p, 1);
  EXPECT_EQ(p, (Point{20, 30}));
  Rect rect{0, 0, 10, 10};
  node->LocalToScreen(&rect);
  EXPECT_EQ(rect, (Rect{15, 25, 25, 35}));
  node->ScreenToLocal(&rect);
  EXPECT_EQ(rect, (Rect{0, 0, 10, 10}));
  Point pts[2] = {{0, 0}, {-15, -25}};
  node->LocalToScreen(pts, 2);
  EXPECT_EQ(pts[0], (Point{15, 25}));
  EXPECT_EQ(pts[1], (Point{0, 0}));

  // The world transform is composed root first: rotation A of the root turns the child's origin.
  root.transform_flags = kApplyRotationA;
  root.rotation_a = {0, 0, 32768};
  root.position = {0, 0, 0};
  Point o{0, 0};
  node->LocalToScreen(&o, 1);
  EXPECT_EQ(o, (Point{-9, -20}));  // -10 + 20 x 8.7e-8 (the sine of the float half turn) truncates to -9
}

struct Recorder : TransformNode {
  explicit Recorder(std::vector<std::string>* log) : log(log) {}
  void Draw(void*) override {
    seen = g_draw_matrix;
    log->push_back("draw");
  }
  std::vector<std::string>* log;
  Matrix4 seen{0};
};

TEST(Transform, DrawPassComposesIntoTheDrawMatrix) {
  InitMatrixStack(kMatrixStackSize);
  std::vector<std::string> log;
  TransformGroup root;
  root.position = {5, 5, 0};
  root.scale = {2, 2, 1};
  auto* group = new TransformGroup;
  root.Adopt(group);
  group->position = {10, 20, 0};
  auto* leaf = new Recorder(&log);
  group->Adopt(leaf);
  static std::vector<std::string>* callback_log;
  callback_log = &log;
  group->update_callback = [](TransformNode*) { callback_log->push_back("callback"); };

  root.Draw(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"draw"}));
  EXPECT_EQ(Map(leaf->seen, 1, 1), (Point{5 + 2 * 11, 5 + 2 * 21}));
  EXPECT_EQ(group->params.position.x, 15.0f);
  EXPECT_EQ(group->params.scale.x, 2.0f);
  EXPECT_TRUE(SameMatrix(g_draw_matrix, Matrix4(1)));
  EXPECT_EQ(MatrixStackDepth(), 0);

  log.clear();
  group->Hide();
  root.Draw(nullptr);  // a hidden group draws nothing and runs no callback
  EXPECT_EQ(log, std::vector<std::string>{});

  // Update runs callbacks parents first, hidden or not.
  root.update_callback = [](TransformNode*) { callback_log->push_back("root callback"); };
  root.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"root callback", "callback"}));
  log.clear();
  EXPECT_EQ(group->OnMessage(kTransformCallback, 0, 0), 0);
  EXPECT_EQ(leaf->OnMessage(kTransformCallback, 0, 0), 1);  // a leaf without callback
  EXPECT_EQ(log, std::vector<std::string>{"callback"});
  FreeMatrixStack();
}

TEST(Transform, RecomputeAsksTheParent) {
  TransformGroup root;
  Matrix4 other;
  root.matrix = &other;
  root.params.position = {7, 8, 9};
  auto* n = new TransformNode;
  root.Adopt(n);
  n->matrix = nullptr;
  n->Recompute();
  EXPECT_EQ(n->matrix, &other);
  EXPECT_EQ(n->params.position.y, 8.0f);
  TransformNode alone;
  alone.params.position.x = 3;
  alone.Recompute();
  EXPECT_EQ(alone.matrix, &g_draw_matrix);
  EXPECT_EQ(alone.params.position.x, 0.0f);
  EXPECT_EQ(root.OnMessage(kTransformGetMatrix, 0, 0), 0);  // null destinations are skipped
}

// A leaf that reports itself hit when the point, in its parent's space, is at (x, y).
struct Target : TransformNode {
  Target(int32_t x, int32_t y) : x(x), y(y) {}
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override {
    if (message == kTransformHitTest) {
      ++asked;
      auto* p = reinterpret_cast<Point*>(a);
      if (p->x == x && p->y == y) *reinterpret_cast<Node**>(b) = this;
      return 1;
    }
    return TransformNode::OnMessage(message, a, b);
  }
  int32_t x, y, asked = 0;
};

TEST(Transform, HitTestAsksChildrenTopmostFirst) {
  TransformGroup group;
  group.position = {0.5f, 10, 0};
  auto* low = new Target(2, -7);
  auto* high = new Target(2, -7);
  auto* other = new Target(100, 100);
  group.Adopt(low);
  group.Adopt(high);
  group.Adopt(other);
  Node* hit = reinterpret_cast<Node*>(1);
  Point p{3, 3};  // 3 - 0.5 truncates to 2, 3 - 10 to -7
  EXPECT_EQ(group.OnMessage(kTransformHitTest, reinterpret_cast<MessageArg>(&p), reinterpret_cast<MessageArg>(&hit)),
            1);
  EXPECT_EQ(hit, high);
  EXPECT_EQ(p, (Point{2, -7}));  // left in the group's space
  EXPECT_EQ(low->asked, 0);

  Point miss{4, 4};  // converting back through a fractional position would give 3
  EXPECT_EQ(group.OnMessage(kTransformHitTest, reinterpret_cast<MessageArg>(&miss), reinterpret_cast<MessageArg>(&hit)),
            0);
  EXPECT_EQ(hit, nullptr);
  EXPECT_EQ(miss, (Point{4, 4}));
  EXPECT_EQ(low->asked, 1);

  group.Hide();
  Point q{3, 3};
  EXPECT_EQ(group.OnMessage(kTransformHitTest, reinterpret_cast<MessageArg>(&q), reinterpret_cast<MessageArg>(&hit)),
            0);
  EXPECT_EQ(q, (Point{3, 3}));
}

TEST(Transform, MatrixStackPoolGrowsAndIgnoresEmptyPops) {
  InitMatrixStack(kMatrixStackSize);
  EXPECT_EQ(MatrixStackCapacity(), 128);
  Matrix4 m;
  for (int i = 0; i < 200; ++i) {
    Matrix4 v;
    v.m[12] = float(i);
    PushMatrix(v);
    if (i == 127) {
      EXPECT_EQ(MatrixStackCapacity(), 128);  // the pool holds 128 without growing
    }
  }
  EXPECT_EQ(MatrixStackDepth(), 200);
  for (int i = 199; i >= 0; --i) {
    PopMatrix(m);
    ASSERT_EQ(m.m[12], float(i));
  }
  m.m[12] = -1;
  PopMatrix(m);  // empty: the matrix stays
  EXPECT_EQ(m.m[12], -1.0f);
  EXPECT_EQ(MatrixStackDepth(), 0);
  FreeMatrixStack();
  EXPECT_EQ(MatrixStackCapacity(), 0);
}

TEST(Transform, DeepGroupNestingBeyondThePool) {
  InitMatrixStack(kMatrixStackSize);
  TransformGroup root;
  TransformGroup* g = &root;
  for (int i = 0; i < 300; ++i) {
    auto* child = new TransformGroup;
    child->position = {1, 0, 0};
    g->Adopt(child);
    g = child;
  }
  std::vector<std::string> log;
  auto* leaf = new Recorder(&log);
  g->Adopt(leaf);
  root.Draw(nullptr);
  EXPECT_EQ(Map(leaf->seen, 0, 0), (Point{300, 0}));
  EXPECT_TRUE(SameMatrix(g_draw_matrix, Matrix4(1)));
  EXPECT_EQ(MatrixStackDepth(), 0);
  FreeMatrixStack();
}

}  // namespace
