// Intrusive lists. List and OwnedList share their algorithms through the templates below.
#include "base/list.h"

#include <cassert>

namespace {

// Links a chain into a list; Node exposes prev_/next_/owner_ to the list class only, so the
// algorithm takes accessors.
template <class ListT, class Node, class Access>
Node* LinkChain(ListT* list, Node*& head, Node*& tail, int32_t& count, Node* before, Node* chain, Access a) {
  // A null chain ends here, so the code below can rely on at least one node, and last is a real
  // node when the links are written.
  if (!chain) return nullptr;
  if (before && a.owner(before) != list) {
    assert(!"insert before a node of another list");
    return nullptr;
  }
  // The whole chain is checked before the first write, so a refusal halfway along leaves the list
  // and each node as they were. It also catches a chain that runs into before itself, since before
  // already has an owner.
  for (Node* n = chain; n; n = a.next(n)) {
    if (a.owner(n) != nullptr) {
      assert(!"insert a node that is still in a list");
      return nullptr;
    }
  }
  int32_t added = 0;
  Node* last = chain;
  for (Node* n = chain; n; n = a.next(n)) {
    a.owner(n) = list;
    ++added;
    last = n;
  }
  // The chain goes between before's old predecessor and before. The tail stays as it is because
  // before still follows the chain; only head can change, when before was the first node.
  if (before) {
    Node* p = a.prev(before);
    a.prev(chain) = p;
    if (p)
      a.next(p) = chain;
    else
      head = chain;
    a.next(last) = before;
    a.prev(before) = last;
  } else {
    // The last node's next link needs no write here: the counting loop stopped at it because that
    // link is null.
    a.prev(chain) = tail;
    if (tail)
      a.next(tail) = chain;
    else
      head = chain;
    tail = last;
  }
  count += added;
  return last;
}

template <class ListT, class Node, class Access>
Node* UnlinkNode(ListT* list, Node*& head, Node*& tail, int32_t& count, Node* node, Access a) {
  if (count == 0 || !node) return nullptr;
  if (a.owner(node) != list) {
    assert(!"unlink a node of another list");
    return nullptr;
  }
  Node* p = a.prev(node);
  Node* n = a.next(node);
  if (p)
    a.next(p) = n;
  else
    head = n;
  if (n)
    a.prev(n) = p;
  else
    tail = p;
  // Clearing all three fields makes the node insertable again. LinkChain refuses a node with an
  // owner and follows next links, so a stale link would drag the old neighbours into the next
  // insertion.
  a.prev(node) = nullptr;
  a.next(node) = nullptr;
  a.owner(node) = nullptr;
  --count;
  return node;
}

}  // namespace

// ---- List ----

struct ListAccess {
  // The accessors return references, so the shared templates can write the private links as well
  // as read them.
  ListNode*& prev(ListNode* n) const { return n->prev_; }
  ListNode*& next(ListNode* n) const { return n->next_; }
  List*& owner(ListNode* n) const { return n->owner_; }
};

ListNode::~ListNode() {
  if (owner_) owner_->Unlink(this);
}

// Each delete runs ~ListNode, which unlinks the node through its owner. That moves head_ on and
// lowers count_, and so ends the loop.
List::~List() {
  while (count_ != 0) delete head_;
}

ListNode* List::InsertBefore(ListNode* before, ListNode* chain) {
  return LinkChain(this, head_, tail_, count_, before, chain, ListAccess{});
}

ListNode* List::Unlink(ListNode* node) { return UnlinkNode(this, head_, tail_, count_, node, ListAccess{}); }

// ---- OwnedList ----

struct OwnedListAccess {
  OwnedListNode*& prev(OwnedListNode* n) const { return n->prev_; }
  OwnedListNode*& next(OwnedListNode* n) const { return n->next_; }
  OwnedList*& owner(OwnedListNode* n) const { return n->owner_; }
};

OwnedListNode::~OwnedListNode() {
  if (owner_) owner_->Unlink(this);
}

OwnedList::~OwnedList() {
  while (count_ != 0) delete head_;
}

OwnedListNode* OwnedList::InsertBefore(OwnedListNode* before, OwnedListNode* chain) {
  return LinkChain(this, head_, tail_, count_, before, chain, OwnedListAccess{});
}

OwnedListNode* OwnedList::Unlink(OwnedListNode* node) {
  return UnlinkNode(this, head_, tail_, count_, node, OwnedListAccess{});
}

OwnedListNode* OwnedList::At(int32_t index) const {
  bool from_tail = index < 0;
  // Index -1 becomes 0 steps from the tail. The 64-bit negation also holds for the smallest
  // int32_t, which has no positive 32-bit counterpart.
  int64_t k = from_tail ? -int64_t(index) - 1 : index;
  if (k >= count_) return nullptr;
  // Walk from the nearer end.
  if (k > count_ / 2) {
    // With 5 nodes, index 3 exceeds 5 / 2 = 2 and becomes 1 step back from the tail, which is the
    // same node.
    k = count_ - k - 1;
    from_tail = !from_tail;
  }
  OwnedListNode* n = from_tail ? tail_ : head_;
  for (; k > 0; --k) n = from_tail ? n->prev() : n->next();
  return n;
}

// ---- singly linked chains ----

SListLink* SListAppend(SListLink* a, SListLink* b) {
  if (!a) return b;
  SListLink* last = a;
  while (last->next) last = last->next;
  last->next = b;
  return a;
}

// A record that is not in the chain keeps its link, and the head comes back unchanged.
SListLink* SListRemove(SListLink* head, SListLink* record) {
  if (!head || !record) return head;
  if (head == record) {
    SListLink* rest = head->next;
    record->next = nullptr;
    return rest;
  }
  for (SListLink* p = head; p->next; p = p->next) {
    if (p->next == record) {
      p->next = record->next;
      record->next = nullptr;
      break;
    }
  }
  return head;
}

SListLink* SListFind(SListLink* head, int (*test)(SListLink*, intptr_t), intptr_t value) {
  for (SListLink* p = head; p; p = p->next)
    if (test(p, value) == 0) return p;
  return nullptr;
}

// An n of 0 or below returns head itself; an n equal to the chain's length returns null.
SListLink* SListNth(SListLink* head, int n) {
  SListLink* p = head;
  for (int i = 0; i < n && p; ++i) p = p->next;
  return p;
}
