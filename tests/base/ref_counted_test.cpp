// The shared reference count: one reference at birth, deletion at the last Release, and a
// Release while the object is being deleted (its count already 0) that deletes nothing again.
#include "base/ref_counted.h"

#include <gtest/gtest.h>

namespace {

struct Counted : RefCounted {
  explicit Counted(int* deleted, bool release_in_destructor = false)
      : deleted_(deleted), release_in_destructor_(release_in_destructor) {}
  ~Counted() override {
    ++*deleted_;
    if (release_in_destructor_) last_release_ = Release();  // what a stop during deletion does
  }
  int* deleted_;
  bool release_in_destructor_;
  static int32_t last_release_;
};
int32_t Counted::last_release_ = -1;

TEST(RefCounted, StartsAtOneAndGoesWithTheLastRelease) {
  int deleted = 0;
  Counted* c = new Counted(&deleted);
  EXPECT_EQ(c->AddRef(), 2);
  EXPECT_EQ(c->AddRef(), 3);
  EXPECT_EQ(c->Release(), 2);
  EXPECT_EQ(c->Release(), 1);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(c->Release(), 0);
  EXPECT_EQ(deleted, 1);
}

TEST(RefCounted, AReleaseDuringDeletionStaysAtZero) {
  int deleted = 0;
  Counted* c = new Counted(&deleted, true);
  EXPECT_EQ(c->Release(), 0);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Counted::last_release_, 0);
}

}  // namespace
