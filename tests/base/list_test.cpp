// The intrusive lists, checked against a model.
#include "base/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <list>
#include <random>

namespace {

// Runs the owning list through a repeatable random mix of insertions, unlinks, deletions and
// indexed reads, with a std::list of the same pointers changed alongside it. After each step the
// two are compared link by link, so a broken pointer shows up at the step that caused it. An Item
// can report its value from its destructor, which makes deletion order observable. The shorter
// tests cover fixed cases, the plain list and the singly linked functions, whose callers keep the
// head pointer themselves.
struct Item : OwnedListNode {
  explicit Item(int v, std::vector<int>* deleted = nullptr) : value(v), deleted(deleted) {}
  ~Item() override {
    if (deleted) deleted->push_back(value);
  }
  int value;
  std::vector<int>* deleted;
};

struct Plain : ListNode {
  explicit Plain(int v) : value(v) {}
  int value;
};

// Checks every invariant of the list and that it holds exactly the model's items.
void ExpectSame(const OwnedList& list, const std::list<Item*>& model) {
  ASSERT_EQ(list.count(), int32_t(model.size()));
  OwnedListNode* prev = nullptr;
  OwnedListNode* n = list.head();
  for (Item* expected : model) {
    // A list shorter than the model gives a null n here, and the ASSERT leaves the helper before
    // the next line dereferences it.
    ASSERT_EQ(n, expected);
    ASSERT_EQ(n->prev(), prev);
    ASSERT_EQ(n->owner(), &list);
    prev = n;
    n = n->next();
  }
  ASSERT_EQ(n, nullptr);
  ASSERT_EQ(list.tail(), prev);
}

TEST(OwnedList, RandomOperationsMatchAModel) {
  // The seed is fixed, so each run makes the same choices and a failing step can be reproduced.
  std::mt19937 rng(12345);
  OwnedList list;
  std::list<Item*> model;
  // Unlinked items belong to no list, so the test owns them until case 5 puts them back or the
  // last loop deletes them.
  std::vector<Item*> loose;
  int next_value = 0;
  for (int step = 0; step < 3000; ++step) {
    switch (rng() % 6) {
      case 0:
      case 1: {  // insert 1..3 new items before a random node or at the end
        size_t pos = model.empty() ? 0 : rng() % (model.size() + 1);
        auto where = std::next(model.begin(), long(pos));
        // Inserting into a std::list keeps its iterators valid, so each new item goes before the
        // same node and the group stays in creation order.
        for (int n = 1 + int(rng() % 3); n > 0; --n) {
          Item* it = new Item(next_value++);
          OwnedListNode* before = where == model.end() ? nullptr : *where;
          EXPECT_EQ(list.InsertBefore(before, it), it);
          model.insert(where, it);
        }
        break;
      }
      case 2: {  // unlink a random node
        if (model.empty()) break;
        auto it = std::next(model.begin(), long(rng() % model.size()));
        EXPECT_EQ(list.Unlink(*it), *it);
        loose.push_back(*it);
        model.erase(it);
        break;
      }
      case 3: {  // delete a random node: it leaves the list itself
        if (model.empty()) break;
        auto it = std::next(model.begin(), long(rng() % model.size()));
        // The node is deleted while the model's iterator still gives its address; erasing first
        // would lose it.
        delete *it;
        model.erase(it);
        break;
      }
      case 4: {  // indexed access from both ends
        int count = int(model.size());
        // With 3 items the draw is 0..8, less 4, so the index runs from -4 to 4 and passes both
        // ends.
        int index = int(rng() % uint32_t(2 * count + 3)) - count - 1;  // -count-1 .. count+1
        OwnedListNode* expected = nullptr;
        if (index >= 0 && index < count) expected = *std::next(model.begin(), index);
        // Negative indexes count from the tail: -1 is the last item and -count the first.
        if (index < 0 && -index <= count) expected = *std::next(model.rbegin(), -index - 1);
        EXPECT_EQ(list.At(index), expected) << index;
        break;
      }
      case 5: {  // a loose node re-inserted at the front
        if (loose.empty()) break;
        Item* it = loose.back();
        loose.pop_back();
        // On an empty list head() is null, which means append, so this still matches push_front.
        list.InsertBefore(list.head(), it);
        model.push_front(it);
        break;
      }
    }
    ExpectSame(list, model);
    // An ASSERT in the helper returns only from the helper; without this check the loop would go
    // on with a broken list.
    if (HasFatalFailure()) return;
  }
  for (Item* it : loose) delete it;
}

TEST(OwnedList, ChainsAndRefusals) {
  OwnedList list, other;
  // Declared after the lists, these stack items are destroyed before them and leave by themselves.
  // In the other order a list would delete objects it did not get from new.
  Item a(1), b(2), c(3), d(4);
  EXPECT_EQ(list.InsertBefore(nullptr, nullptr), nullptr);
  list.Append(&a);
  EXPECT_EQ(list.InsertBefore(nullptr, nullptr), nullptr);  // nothing changes
  EXPECT_EQ(list.count(), 1);

  other.Append(&b);
  // Misuse asserts in debug builds and changes nothing otherwise.
  EXPECT_DEBUG_DEATH(EXPECT_EQ(list.Unlink(&b), nullptr), "another list");
  // In debug builds the refused call runs in a child process, otherwise in this one; these checks
  // hold either way.
  EXPECT_EQ(other.count(), 1);
  EXPECT_EQ(b.owner(), &other);
  EXPECT_DEBUG_DEATH(EXPECT_EQ(list.InsertBefore(nullptr, &b), nullptr), "still in a list");
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.Unlink(nullptr), nullptr);

  EXPECT_EQ(list.At(0), &a);
  EXPECT_EQ(list.At(-1), &a);
  EXPECT_EQ(list.At(1), nullptr);
  EXPECT_EQ(list.At(-2), nullptr);
  // INT_MIN has no positive counterpart in an int, so it tests an index that cannot simply be
  // negated.
  EXPECT_EQ(list.At(INT_MIN), nullptr);
  EXPECT_EQ(list.At(INT_MAX), nullptr);

  list.Append(&c);
  list.InsertBefore(&c, &d);  // a d c
  EXPECT_EQ(list.At(1), &d);
  EXPECT_EQ(list.At(-1), &c);
  EXPECT_EQ(list.At(-3), &a);
  other.Unlink(&b);
}

TEST(OwnedList, DeletingTheListDeletesFirstToLast) {
  // The vector is declared outside the block because the items write to it while the list is being
  // destroyed.
  std::vector<int> deleted;
  {
    OwnedList list;
    for (int i = 0; i < 4; ++i) list.Append(new Item(i, &deleted));
  }
  EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2, 3}));
}

TEST(List, InsertsChainsAndDeletesNodesCleanly) {
  List list;
  auto* x = new Plain(1);
  auto* y = new Plain(2);
  auto* z = new Plain(3);
  list.Append(x);
  list.Append(z);
  EXPECT_EQ(list.InsertBefore(z, y), y);
  EXPECT_EQ(list.head(), x);
  EXPECT_EQ(x->next(), y);
  EXPECT_EQ(y->next(), z);
  EXPECT_EQ(z->prev(), y);
  EXPECT_EQ(list.count(), 3);
  delete y;  // leaves the list consistent
  EXPECT_EQ(x->next(), z);
  EXPECT_EQ(z->prev(), x);
  EXPECT_EQ(list.count(), 2);
  delete x;
  EXPECT_EQ(list.head(), z);
  EXPECT_EQ(z->prev(), nullptr);
  delete z;
  EXPECT_EQ(list.head(), nullptr);
  EXPECT_EQ(list.tail(), nullptr);
  EXPECT_EQ(list.count(), 0);

  // A list nested as a node of another list leaves it when deleted.
  List outer;
  auto* inner = new List;
  inner->Append(new Plain(9));
  outer.Append(inner);
  delete inner;
  EXPECT_EQ(outer.count(), 0);
}

struct Rec : SListLink {
  explicit Rec(int v) : value(v) {}
  int value;
};

// Returns 0 on a match, like a comparison function; a non-zero result makes the search go on.
int HasValue(SListLink* r, intptr_t v) { return static_cast<Rec*>(r)->value == v ? 0 : 1; }

TEST(SList, AppendRemoveFindNth) {
  Rec a(1), b(2), c(3);
  SListLink* head = SListAppend(nullptr, &a);
  EXPECT_EQ(head, &a);
  // Append and remove return the head, which the caller must store, since removing the first
  // record changes it.
  head = SListAppend(head, &b);
  head = SListAppend(head, &c);
  EXPECT_EQ(SListNth(head, 0), &a);
  EXPECT_EQ(SListNth(head, 2), &c);
  EXPECT_EQ(SListNth(head, 3), nullptr);
  EXPECT_EQ(SListNth(nullptr, 0), nullptr);
  EXPECT_EQ(SListFind(head, HasValue, 2), &b);
  EXPECT_EQ(SListFind(head, HasValue, 7), nullptr);
  Rec stranger(9);
  EXPECT_EQ(SListRemove(head, &stranger), head);
  head = SListRemove(head, &b);
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(SListNth(head, 1), &c);
  head = SListRemove(head, &a);
  EXPECT_EQ(head, &c);
  EXPECT_EQ(SListRemove(nullptr, &a), nullptr);
}

}  // namespace
