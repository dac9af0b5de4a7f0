// Scene nodes: the ring of children, focus, routing, counting, close and destroy order, and the
// mends for nodes that move between containers or are deleted while linked.
#include "scene/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

constexpr uint32_t kProbe = 99;  // a message the base classes do not handle

// A node that logs what reaches it; answers kProbe with its own value.
template <class Base>
struct Rec : virtual Base {
  Rec(std::string name, Log* log, int32_t answer = 1) : name(std::move(name)), log(log), answer(answer) {}
  ~Rec() override { log->push_back(name + " deleted"); }
  int32_t OnMessage(uint32_t m, MessageArg a, MessageArg b) override {
    log->push_back(name + " msg" + std::to_string(m));
    int32_t r = Base::OnMessage(m, a, b);
    return m == kProbe ? answer : r;
  }
  void SetFlags(uint16_t bits, int32_t on) override {
    log->push_back(name + " flags" + std::to_string(bits) + (on ? "+" : "-"));
    Base::SetFlags(bits, on);
  }
  void Update() override {
    log->push_back(name + " update");
    Base::Update();
  }
  void Draw(void* context) override {
    log->push_back(name + " draw");
    Base::Draw(context);
  }
  std::string name;
  Log* log;
  int32_t answer;
};
using Leaf = Rec<Node>;
using Box = Rec<NodeContainer>;

std::vector<Node*> Children(const NodeContainer& c) {
  std::vector<Node*> out;
  for (Node* n = c.FirstChild(); n; n = n->NextSibling()) out.push_back(n);
  return out;
}

// Checks the ring from both ends: first to last by NextSibling, back by PreviousSibling.
void ExpectOrder(const NodeContainer& c, const std::vector<Node*>& want) {
  EXPECT_EQ(Children(c), want);
  std::vector<Node*> back;
  for (Node* n = c.LastChild(); n; n = n->PreviousSibling()) back.push_back(n);
  EXPECT_EQ(std::vector<Node*>(back.rbegin(), back.rend()), want);
  for (Node* n : want) EXPECT_EQ(n->parent(), &c);
}

TEST(Node, RingOrderSiblingsAndInsertBefore) {
  Log log;
  Box root("root", &log);
  auto* a = new Leaf("A", &log);
  auto* b = new Leaf("B", &log);
  auto* c = new Leaf("C", &log);
  root.Adopt(a);
  root.Adopt(b);
  root.Adopt(c);
  EXPECT_EQ(log, (Log{"A msg1", "B msg1", "C msg1"}));
  ExpectOrder(root, {a, b, c});
  EXPECT_EQ(c->NextSibling(), nullptr);
  EXPECT_EQ(a->PreviousSibling(), nullptr);
  EXPECT_EQ(b->PreviousSibling(), a);

  log.clear();
  root.Update();
  root.Draw(nullptr);
  root.Send(kRouteBroadcast, kProbe, 0, 0);
  EXPECT_EQ(log, (Log{"root update", "A update", "B update", "C update", "root draw", "A draw", "B draw", "C draw",
                      "root msg99", "A msg99", "B msg99", "C msg99"}));

  auto* d = new Leaf("D", &log);
  root.AddChild(d, a);  // ahead of the first child: the new first child
  ExpectOrder(root, {d, a, b, c});
  auto* e = new Leaf("E", &log);
  root.AddChild(e, c);  // ahead of the last child: the last stays last
  ExpectOrder(root, {d, a, b, e, c});
  Leaf stranger("S", &log);
  auto* f = new Leaf("F", &log);
  root.AddChild(f, &stranger);  // not a child: appended
  ExpectOrder(root, {d, a, b, e, c, f});
  root.AddChild(a, nullptr);  // a child added again moves to the end
  ExpectOrder(root, {d, b, e, c, f, a});
  root.AddChild(b, b);  // before itself: appended
  ExpectOrder(root, {d, e, c, f, a, b});
}

TEST(Node, RemovalAndFocus) {
  Log log;
  Box root("root", &log);
  auto* a = new Leaf("A", &log);
  auto* b = new Leaf("B", &log);
  auto* c = new Leaf("C", &log);
  for (Node* n : {a, b, c}) root.Adopt(n);

  log.clear();
  root.SetFocus(c);
  root.SetFocus(c);  // already focused: nothing
  EXPECT_EQ(log, (Log{"C flags4+"}));
  EXPECT_TRUE(c->flags() & kNodeFocused);

  root.RemoveChild(b);  // unfocused: the focus stays
  EXPECT_EQ(root.FocusedChild(), c);
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(b->NextSibling(), nullptr);
  ExpectOrder(root, {a, c});

  root.RemoveChild(c);  // the focused last child: the focus goes round to the first
  EXPECT_EQ(root.FocusedChild(), a);
  ExpectOrder(root, {a});

  log.clear();
  root.SetFocus(a);
  EXPECT_EQ(log, Log{});
  root.RemoveChild(a);  // the only child: empty, no focus
  EXPECT_EQ(root.FirstChild(), nullptr);
  EXPECT_EQ(root.LastChild(), nullptr);
  EXPECT_EQ(root.FocusedChild(), nullptr);
  root.RemoveChild(nullptr);

  root.Adopt(a);
  root.Adopt(b);
  root.SetFocus(a);
  log.clear();
  root.SetFocus(b);
  root.SetFocus(nullptr);
  EXPECT_EQ(log, (Log{"A flags4-", "B flags4+", "B flags4-"}));
  delete c;
}

TEST(Node, MovingBetweenContainersKeepsBothRingsWhole) {
  Log log;
  Box one("one", &log), two("two", &log);
  auto* a = new Leaf("A", &log);
  auto* b = new Leaf("B", &log);
  auto* c = new Leaf("C", &log);
  for (Node* n : {a, b, c}) one.Adopt(n);
  one.SetFocus(b);

  two.Adopt(b);  // adopting a child of another container takes it out there first
  ExpectOrder(one, {a, c});
  EXPECT_EQ(one.FocusedChild(), c);
  ExpectOrder(two, {b});

  two.RemoveChild(a);  // removing a child of another container removes it where it is
  ExpectOrder(one, {c});
  EXPECT_EQ(a->parent(), nullptr);
  two.Adopt(a);
  ExpectOrder(two, {b, a});

  delete b;  // a bare delete of a linked node unlinks it
  ExpectOrder(two, {a});
  auto* inner = new Box("inner", &log);
  two.Adopt(inner);
  inner->Adopt(new Leaf("X", &log));
  log.clear();
  delete inner;  // deletes its remaining children and leaves two
  EXPECT_EQ(log, (Log{"inner deleted", "X deleted"}));
  ExpectOrder(two, {a});
}

// A leaf that takes itself out of the tree when updated.
struct SelfClosing : Leaf {
  using Leaf::Leaf;
  void Update() override {
    Leaf::Update();
    Destroy();
  }
};

TEST(Node, WalksSurviveAChildLeavingDuringTheCall) {
  Log log;
  Box root("root", &log);
  root.Adopt(new Leaf("A", &log));
  root.Adopt(new SelfClosing("B", &log));
  root.Adopt(new Leaf("C", &log));
  log.clear();
  root.Update();
  EXPECT_EQ(log, (Log{"root update", "A update", "B update", "B msg2", "B flags1-", "B deleted", "C update"}));
  EXPECT_EQ(Children(root).size(), 2u);
}

// Root with children A (a container with A1, A2), B and C; answers kProbe with distinct values.
struct RouteTree {
  Log log;
  Box root{"root", &log, 10};
  Box* a = new Box("A", &log, 20);
  Leaf* a1 = new Leaf("A1", &log, 21);
  Leaf* a2 = new Leaf("A2", &log, 22);
  Leaf* b = new Leaf("B", &log, 30);
  Leaf* c = new Leaf("C", &log, 40);
  RouteTree() {
    root.Adopt(a);
    root.Adopt(b);
    root.Adopt(c);
    a->Adopt(a1);
    a->Adopt(a2);
  }
};

TEST(Node, RoutingTable) {
  enum Focus { kNone, kRootOnly, kChain };
  struct Case {
    int32_t route;
    Focus focus;
    Log reached;
    int32_t result;
  };
  const Case cases[] = {
      {0, kNone, {"root"}, 10}, {0, kChain, {"root"}, 10},
      {1, kChain, {"A2"}, 22},  {1, kRootOnly, {}, 1},  // dropped at A, which has no focused child
      {1, kNone, {}, 1},        {2, kNone, {"A1"}, 21},
      {2, kChain, {"A1"}, 21},  {3, kNone, {"root", "A", "A1", "A2", "B", "C"}, 1},
      {4, kChain, {}, 1},       {5, kChain, {}, 1},
      {-1, kChain, {}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("route " + std::to_string(k.route) + " focus " + std::to_string(k.focus));
    RouteTree t;
    if (k.focus != kNone) t.root.SetFocus(t.a);
    if (k.focus == kChain) t.a->SetFocus(t.a2);
    t.log.clear();
    EXPECT_EQ(t.root.Send(k.route, kProbe, 0, 0), k.result);
    Log want;
    for (const std::string& n : k.reached) want.push_back(n + " msg99");
    EXPECT_EQ(t.log, want);
  }
  // A leaf delivers routes 0 to 3 to itself.
  Log log;
  Leaf leaf("L", &log, 7);
  for (int32_t route : {0, 1, 2, 3}) EXPECT_EQ(leaf.Send(route, kProbe, 0, 0), 7);
  EXPECT_EQ(leaf.Send(4, kProbe, 0, 0), 1);
  EXPECT_EQ(log.size(), 4u);
}

TEST(Node, CountMessage) {
  RouteTree t;  // 2 containers and 4 leaves
  int32_t count = 0;
  EXPECT_EQ(t.root.OnMessage(kNodeCount, reinterpret_cast<MessageArg>(&count), 0), 1);
  EXPECT_EQ(count, 6);
  count = 0;
  t.a->OnMessage(kNodeCount, reinterpret_cast<MessageArg>(&count), 0);  // 1 container, 2 leaves
  EXPECT_EQ(count, 3);

  Log log;
  Box box("box", &log);
  for (const char* n : {"x", "y", "z"}) box.Adopt(new Leaf(n, &log));
  count = 0;
  box.OnMessage(kNodeCount, reinterpret_cast<MessageArg>(&count), 0);
  EXPECT_EQ(count, 4);
  log.clear();
  EXPECT_EQ(box.OnMessage(kNodeCount, 0, 0), 1);  // no counter: nothing happens
  EXPECT_EQ(log, Log{"box msg0"});
}

TEST(Node, ShowAndHideOnlyChangeWhatDiffers) {
  Log log;
  Leaf n("N", &log);
  EXPECT_EQ(n.flags(), kNodeVisible);
  n.Show();
  n.Hide();
  n.Hide();
  n.Show();
  EXPECT_EQ(log, (Log{"N flags1-", "N flags1+"}));
  n.SetFlags(0x30, 1);
  n.SetFlags(0x10, 0);
  EXPECT_EQ(n.flags(), 0x21);
}

TEST(Node, CloseHidesThenDestroysChildrenLastFirst) {
  Log log;
  Box top("top", &log);
  auto* root = new Box("root", &log);
  top.Adopt(root);
  auto* a = new Box("A", &log);
  root->Adopt(a);
  a->Adopt(new Leaf("A1", &log));
  root->Adopt(new Leaf("B", &log));
  root->Adopt(new Leaf("C", &log));
  root->SetFocus(a);
  log.clear();
  EXPECT_EQ(root->Destroy(), 0);
  EXPECT_EQ(log, (Log{
                     "C flags1-", "B flags1-", "A flags1-",        // hidden, last first
                     "C msg2", "C deleted",                        // then destroyed, last first
                     "B msg2", "B deleted",                        //
                     "A1 flags1-", "A1 msg2", "A1 deleted",        // A closes its own subtree
                     "A msg2", "A deleted",                        //
                     "root msg2", "root flags1-", "root deleted",  // finally the container itself
                 }));
  EXPECT_EQ(top.FirstChild(), nullptr);

  // Close without delete: the container stays, empty, hidden and detached.
  auto* box = new Box("box", &log);
  top.Adopt(box);
  box->Adopt(new Leaf("x", &log));
  box->SetFocus(box->FirstChild());
  box->Close();
  EXPECT_EQ(box->FirstChild(), nullptr);
  EXPECT_EQ(box->FocusedChild(), nullptr);
  EXPECT_EQ(box->parent(), nullptr);
  EXPECT_FALSE(box->visible());
  EXPECT_EQ(top.FirstChild(), nullptr);
  delete box;
}

}  // namespace
