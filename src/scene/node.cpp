// Scene nodes, their ring of children and message routing. Every walk over the children fetches
// the next child before calling into the current one, which may take itself out of the ring.
#include "scene/node.h"

Node::~Node() {
  // This runs after the derived parts are gone. It still works, because RemoveChild only rewires
  // links and focus and calls nothing virtual on the child. After a Close the parent is already
  // null and nothing happens.
  if (parent_) parent_->RemoveChild(this);
}

void Node::Close() {
  // Sent before leaving the parent, so the handler can still reach it through parent().
  OnMessage(kNodeClosing, 0, 0);
  Hide();
  if (parent_) parent_->RemoveChild(this);
}

int32_t Node::Destroy() {
  // Close has to run here, not in the destructor, where a virtual call would no longer reach the
  // derived override.
  Close();
  delete this;
  return 0;
}

int32_t Node::OnMessage(uint32_t message, MessageArg a, MessageArg) {
  if (message == kNodeCount && a) ++*reinterpret_cast<int32_t*>(a);
  return 1;
}

int32_t Node::Send(int32_t route, uint32_t message, MessageArg a, MessageArg b) {
  if (route >= kRouteSelf && route <= kRouteBroadcast) return OnMessage(message, a, b);
  return 1;
}

void Node::Update() {}

void Node::Draw(void*) {}

void Node::SetFlags(uint16_t bits, int32_t on) {
  if (on)
    flags_ |= bits;
  else
    flags_ &= uint16_t(~bits);
}

void Node::Show() {
  if (!(flags_ & kNodeVisible)) SetFlags(kNodeVisible, 1);
}

void Node::Hide() {
  if (flags_ & kNodeVisible) SetFlags(kNodeVisible, 0);
}

Node* Node::NextSibling() const {
  // The last child's next_ leads back to the first child, so without this test a walk over the
  // children would never end.
  if (!parent_ || parent_->last_ == this) return nullptr;
  return next_;
}

Node* Node::PreviousSibling() const {
  if (!parent_) return nullptr;
  // The ring is linked one way only, so the predecessor is found by walking from the first child.
  // In A, B, C, asking for C's starts at A and stops at B.
  Node* p = parent_->last_->next_;  // the first child
  if (p == this) return nullptr;
  while (p->next_ != this) p = p->next_;
  return p;
}

NodeContainer::~NodeContainer() {
  while (last_) delete last_;  // each child's destructor unlinks it
}

void NodeContainer::Close() {
  for (Node* c = last_; c;) {
    Node* before = c->PreviousSibling();
    c->Hide();
    c = before;
  }
  while (last_) last_->Destroy();
  // SetFocus accepts any node, so the focus may be one that removing the children did not clear.
  focus_ = nullptr;
  Node::Close();
}

int32_t NodeContainer::OnMessage(uint32_t message, MessageArg a, MessageArg b) {
  if (message == kNodeCount && a) {
    ++*reinterpret_cast<int32_t*>(a);
    for (Node* c = FirstChild(); c;) {
      Node* next = c->NextSibling();
      c->OnMessage(kNodeCount, a, b);
      c = next;
    }
  }
  return 1;
}

int32_t NodeContainer::Send(int32_t route, uint32_t message, MessageArg a, MessageArg b) {
  switch (route) {
    case kRouteSelf: return OnMessage(message, a, b);
    // Containers along the focus chain pass the message on without handling it themselves. If a
    // container has no focused child, the message ends there undelivered, with result 1.
    case kRouteFocus: return focus_ ? focus_->Send(kRouteFocus, message, a, b) : 1;
    case kRouteFirstChild: {
      Node* first = FirstChild();
      return first ? first->Send(kRouteFirstChild, message, a, b) : 1;
    }
    case kRouteBroadcast:
      OnMessage(message, a, b);
      for (Node* c = FirstChild(); c;) {
        Node* next = c->NextSibling();
        c->Send(kRouteBroadcast, message, a, b);
        c = next;
      }
      return 1;
    default: return 1;
  }
}

void NodeContainer::Update() {
  for (Node* c = FirstChild(); c;) {
    Node* next = c->NextSibling();
    c->Update();
    c = next;
  }
}

void NodeContainer::Draw(void* context) {
  Node::Draw(context);
  for (Node* c = FirstChild(); c;) {
    Node* next = c->NextSibling();
    c->Draw(context);
    c = next;
  }
}

Node* NodeContainer::FirstChild() const { return last_ ? last_->next_ : nullptr; }

void NodeContainer::AddChild(Node* child, Node* before) {
  if (!child) return;
  if (child->parent_) child->parent_->RemoveChild(child);
  // Tested after the removal above: if `before` is the child itself, it has just lost its parent,
  // so the child is appended.
  if (before && before->parent_ != this) before = nullptr;
  child->parent_ = this;
  if (!last_) {
    child->next_ = child;
    last_ = child;
  } else if (before) {
    // Starting at last_ also covers insertion ahead of the first child, whose predecessor is
    // last_; last_ itself stays the same.
    Node* p = last_;
    while (p->next_ != before) p = p->next_;
    p->next_ = child;
    child->next_ = before;
  } else {
    child->next_ = last_->next_;
    last_->next_ = child;
    last_ = child;
  }
}

void NodeContainer::Adopt(Node* child) {
  if (!child) return;
  AddChild(child, nullptr);
  child->OnMessage(kNodeAdopted, 0, 0);
}

void NodeContainer::Unlink(Node* child) {
  if (!child || !last_) return;
  Node* p = last_;
  do {
    if (p->next_ == child) {
      if (p == child) {
        last_ = nullptr;  // it was the only child
      } else {
        p->next_ = child->next_;
        if (last_ == child) last_ = p;
      }
      return;
    }
    p = p->next_;
  } while (p != last_);
}

void NodeContainer::RemoveChild(Node* child) {
  if (!child) return;
  if (child->parent_ != this) {
    if (child->parent_) child->parent_->RemoveChild(child);
    return;
  }
  Unlink(child);
  // Unlink leaves child->next_ intact, so it must be read before being cleared below. The ring
  // wraps: removing a focused C from A, B, C gives the focus to A.
  if (focus_ == child) focus_ = last_ ? child->next_ : nullptr;
  child->parent_ = nullptr;
  child->next_ = nullptr;
}

void NodeContainer::SetFocus(Node* node) {
  if (node == focus_) return;
  if (focus_) focus_->SetFlags(kNodeFocused, 0);
  if (node) node->SetFlags(kNodeFocused, 1);
  focus_ = node;
}
