// The frame-task tree: tasks with a callback, stepped once per frame under sixteen level
// roots or by the waiting loop that made them. All records come from one fixed pool.
#pragma once

#include <cstdint>

struct ACT;

// Messages to a task's callback.
enum ACTMessage : int32_t {
  kACTMade = 1,
  kACTFreed = 2,
  kACTChildRemoved = 3,  // a = the child
  kACTAttached = 4,
  kACTStep = 5,       // before the children
  kACTStepAfter = 6,  // after the children
  kACTFinish = 0x8000,
};

// Its result is not used by the tree.
using ACTCallback = int (*)(ACT* task, int32_t message, uintptr_t a, uintptr_t b);

constexpr uint32_t kACTActive = 0x1;
constexpr int kACTPoolSize = 128;
constexpr int kACTLevels = 16;

struct ACT {
  ACT* parent;
  ACT* next;        // next sibling in the parent's ring; while free, the next free record
  ACT* last_child;  // the ring's last child; its next is the first child
  ACTCallback callback;
  uintptr_t value;  // the maker's value
  uintptr_t user;   // the callback's own word
  uint32_t flags;
  int32_t state;  // -1 by convention when finished

  // Pool bookkeeping: whether the record is made, and how often it has been made, so that a
  // stale pointer to a reused record can be told apart.
  bool in_use;
  uint32_t serial;
};

// Builds the pool and the sixteen level roots (the first sixteen records).
void InitACT();
// A new active, detached task; throws "MakeACT: Empty Memory!!" when the pool is empty.
ACT* MakeACT(ACTCallback callback, uintptr_t value);
int SendACT(ACT* task, int32_t message, uintptr_t a, uintptr_t b);
// Appends child as parent's last child (detaching it from a parent it has first). A task
// cannot be attached to itself or below itself.
void AttachACT(ACT* parent, ACT* child);
// Takes child out of parent's children; nothing happens when parent does not hold it.
void DetachACT(ACT* parent, ACT* child);
void AddACTToLayer(int level, ACT* task);
ACT* ACTLayerRoot(int level);
// One step: message 5, the active children first to last (each with its own children), message 6.
void RunACT(ACT* task);
// Frees the task with its whole subtree, children last to first; a free record is ignored.
// Returns null, for "task = FreeACT(task)".
ACT* FreeACT(ACT* task);
// Steps the level roots first..last (last -1 means 15), within 0..15.
void RunACTLayers(int first, int last);
void FreeAllACTLayers();

// Owns a standalone task for a waiting loop: frees it when the scope is left, also by an
// exception (a menu request during an animation), unless the task was freed already. The
// task's callback must not throw on messages 2 and 3, which this destructor sends.
class ScopedACT {
 public:
  explicit ScopedACT(ACT* task) : task_(task), serial_(task ? task->serial : 0) {}
  ~ScopedACT();
  ScopedACT(const ScopedACT&) = delete;
  ScopedACT& operator=(const ScopedACT&) = delete;

  ACT* get() const { return task_; }
  ACT* operator->() const { return task_; }

 private:
  ACT* task_;
  uint32_t serial_;
};
