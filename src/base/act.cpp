// The frame-task pool and tree operations.
#include "base/act.h"

#include <algorithm>
#include <cstring>

#include "base/exception.h"

namespace {

ACT g_pool[kACTPoolSize];
ACT* g_free = nullptr;
struct Root {
  ACT* task;
  uint32_t serial;
};
Root g_roots[kACTLevels];

bool Live(const ACT* task) { return task && task->in_use; }

// The same record as when it was noted, not freed or made anew since.
bool Same(const ACT* task, uint32_t serial) { return task->in_use && task->serial == serial; }

// A level root, or null once it has been freed.
ACT* RootOf(int level) {
  if (level < 0 || level >= kACTLevels) return nullptr;
  const Root& root = g_roots[level];
  return root.task && Same(root.task, root.serial) ? root.task : nullptr;
}

void ClearRecord(ACT* task) {
  uint32_t serial = task->serial;
  std::memset(static_cast<void*>(task), 0, sizeof *task);
  task->serial = serial;
}

// True when ancestor is node itself or lies on the way up from node.
bool IsAtOrAbove(const ACT* ancestor, const ACT* node) {
  for (int depth = 0; node && depth <= kACTPoolSize; node = node->parent, ++depth)
    if (node == ancestor) return true;
  return false;
}

}  // namespace

void InitACT() {
  // Serials survive, so that nothing noted before stays valid afterwards.
  for (ACT& record : g_pool) ClearRecord(&record);
  for (int i = 0; i + 1 < kACTPoolSize; ++i) g_pool[i].next = &g_pool[i + 1];
  g_free = &g_pool[0];
  for (Root& root : g_roots) {
    root.task = MakeACT(nullptr, 0);
    root.serial = root.task->serial;
  }
}

ACT* MakeACT(ACTCallback callback, uintptr_t value) {
  ACT* task = g_free;
  if (!task) ThrowException("act.cpp", __LINE__, 0, "MakeACT: Empty Memory!!");
  g_free = task->next;
  ClearRecord(task);
  task->callback = callback;
  task->value = value;
  task->state = 0;
  task->flags = kACTActive;
  task->in_use = true;
  ++task->serial;
  SendACT(task, kACTMade, 0, 0);
  return task;
}

int SendACT(ACT* task, int32_t message, uintptr_t a, uintptr_t b) {
  if (!task || !task->callback) return 0;
  return task->callback(task, message, a, b);
}

void AttachACT(ACT* parent, ACT* child) {
  if (!Live(parent) || !Live(child) || IsAtOrAbove(child, parent)) return;
  if (child->parent) DetachACT(child->parent, child);
  if (!Live(child) || !Live(parent) || child->parent) return;  // the old parent's callback intervened
  if (!parent->last_child) {
    child->next = child;
  } else {
    child->next = parent->last_child->next;
    parent->last_child->next = child;
  }
  parent->last_child = child;
  child->parent = parent;
  SendACT(child, kACTAttached, 0, 0);
}

void DetachACT(ACT* parent, ACT* child) {
  if (!child || !parent || child->parent != parent) return;
  SendACT(parent, kACTChildRemoved, reinterpret_cast<uintptr_t>(child), 0);
  if (child->parent != parent) return;  // the callback has moved it already
  ACT* last = parent->last_child;
  if (last) {
    if (child->next == child) {
      if (last == child) parent->last_child = nullptr;
    } else {
      // Its predecessor, looked for during one turn of the ring at most.
      ACT* before = last;
      while (before->next != child && before->next != last) before = before->next;
      if (before->next == child) {
        before->next = child->next;
        if (last == child) parent->last_child = before;
      }
    }
  }
  child->parent = nullptr;
  child->next = nullptr;
}

void AddACTToLayer(int level, ACT* task) { AttachACT(RootOf(level), task); }

ACT* ACTLayerRoot(int level) { return RootOf(level); }

void RunACT(ACT* task) {
  if (!Live(task)) return;
  uint32_t serial = task->serial;
  SendACT(task, kACTStep, 0, 0);

  // The children as they stand now. A callback may free or move any of them, so each is
  // checked against the live tree before its turn.
  struct Entry {
    ACT* task;
    uint32_t serial;
  };
  Entry children[kACTPoolSize];
  int count = 0;
  if (Same(task, serial) && task->last_child) {
    ACT* child = task->last_child->next;
    while (count < kACTPoolSize) {
      children[count++] = {child, child->serial};
      if (child == task->last_child) break;
      child = child->next;
    }
  }
  for (int i = 0; i < count; ++i) {
    ACT* child = children[i].task;
    if (Same(child, children[i].serial) && child->parent == task && (child->flags & kACTActive)) RunACT(child);
  }

  if (Same(task, serial)) SendACT(task, kACTStepAfter, 0, 0);
}

ACT* FreeACT(ACT* task) {
  if (!Live(task)) return nullptr;
  // A callback reached from here may free this task itself; then there is nothing left to do.
  uint32_t serial = task->serial;
  while (Same(task, serial) && task->last_child) {
    ACT* child = task->last_child;
    FreeACT(child);
    if (task->last_child == child) break;  // cannot happen in a sound tree; never spin on it
  }
  if (!Same(task, serial)) return nullptr;
  if (task->parent) DetachACT(task->parent, task);
  if (!Same(task, serial)) return nullptr;
  SendACT(task, kACTFreed, 0, 0);
  if (!Same(task, serial)) return nullptr;
  ClearRecord(task);
  task->next = g_free;
  g_free = task;
  return nullptr;
}

void RunACTLayers(int first, int last) {
  if (last == -1) last = kACTLevels - 1;
  first = std::max(first, 0);
  last = std::min(last, kACTLevels - 1);
  for (int level = first; level <= last; ++level) RunACT(RootOf(level));
}

void FreeAllACTLayers() {
  for (int level = 0; level < kACTLevels; ++level) FreeACT(RootOf(level));
  for (Root& root : g_roots) root = {};
}

ScopedACT::~ScopedACT() {
  if (task_ && Same(task_, serial_)) FreeACT(task_);
}
