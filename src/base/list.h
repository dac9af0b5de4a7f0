// Intrusive lists: the links live in the objects, a node knows the list that holds it, and
// deleting a node takes it out of its list. List and OwnedList behave alike; OwnedList adds
// indexed access. A third kind, the singly linked chain, is any record whose first member is
// the link to the next record.
#pragma once

#include <cstdint>

class List;
class OwnedList;

class ListNode {
 public:
  ListNode() = default;
  ListNode(const ListNode&) = delete;
  ListNode& operator=(const ListNode&) = delete;
  virtual ~ListNode();

  ListNode* prev() const { return prev_; }
  ListNode* next() const { return next_; }
  List* owner() const { return owner_; }

 private:
  friend class List;
  friend struct ListAccess;
  ListNode* prev_ = nullptr;
  ListNode* next_ = nullptr;
  List* owner_ = nullptr;
};

class List : public ListNode {
 public:
  List() = default;
  ~List() override;  // deletes the nodes from the first to the last

  // Links chain (its first node and those after it by next links) before `before`, or at
  // the end when before is null, and returns the chain's last node. A null chain, a before
  // of another list, or a chain node that still belongs to a list changes nothing (null).
  ListNode* InsertBefore(ListNode* before, ListNode* chain);
  ListNode* Append(ListNode* node) { return InsertBefore(nullptr, node); }

  // Takes the node out and returns it; null (and nothing changes) when the node is null or
  // not in this list.
  ListNode* Unlink(ListNode* node);

  ListNode* head() const { return head_; }
  ListNode* tail() const { return tail_; }
  int32_t count() const { return count_; }

 private:
  ListNode* head_ = nullptr;
  ListNode* tail_ = nullptr;
  int32_t count_ = 0;
};

class OwnedListNode {
 public:
  OwnedListNode() = default;
  OwnedListNode(const OwnedListNode&) = delete;
  OwnedListNode& operator=(const OwnedListNode&) = delete;
  virtual ~OwnedListNode();

  OwnedListNode* prev() const { return prev_; }
  OwnedListNode* next() const { return next_; }
  OwnedList* owner() const { return owner_; }

 private:
  friend class OwnedList;
  friend struct OwnedListAccess;
  OwnedListNode* prev_ = nullptr;
  OwnedListNode* next_ = nullptr;
  OwnedList* owner_ = nullptr;
};

class OwnedList : public OwnedListNode {
 public:
  OwnedList() = default;
  ~OwnedList() override;

  OwnedListNode* InsertBefore(OwnedListNode* before, OwnedListNode* chain);
  OwnedListNode* Append(OwnedListNode* node) { return InsertBefore(nullptr, node); }
  OwnedListNode* Unlink(OwnedListNode* node);

  // The node at index, or null; a negative index counts from the end (-1 is the tail).
  // Walks from the nearer end.
  OwnedListNode* At(int32_t index) const;

  OwnedListNode* head() const { return head_; }
  OwnedListNode* tail() const { return tail_; }
  int32_t count() const { return count_; }

 private:
  OwnedListNode* head_ = nullptr;
  OwnedListNode* tail_ = nullptr;
  int32_t count_ = 0;
};

// Singly linked chains. A chain is given by its first record, null when empty.
struct SListLink {
  SListLink* next = nullptr;
};

// Links chain b behind the last record of a; returns a, or b when a is empty.
SListLink* SListAppend(SListLink* a, SListLink* b);
// Removes record from the chain and returns the new head; clears the record's link.
SListLink* SListRemove(SListLink* head, SListLink* record);
// The first record for which test(record, value) returns 0, or null.
SListLink* SListFind(SListLink* head, int (*test)(SListLink* record, intptr_t value), intptr_t value);
// The record n links after head, or null when the chain is shorter.
SListLink* SListNth(SListLink* head, int n);
