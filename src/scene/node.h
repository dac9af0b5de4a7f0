// Scene nodes: the tree every screen object belongs to, with a ring of children, visibility and
// focus flags, and messages routed to a node, along the focus chain, the first-child chain or
// to a whole subtree. Node is always inherited virtually, so that a composite object that is
// both a transform node and a drawable keeps a single Node.
#pragma once

#include <cstdint>

class NodeContainer;

// Message arguments are pointer-sized: several messages carry pointers.
using MessageArg = intptr_t;

// Node messages handled here (the higher layers number theirs from 0x4001 on).
enum NodeMessage : uint32_t {
  kNodeCount = 0,    // a: pointer to an int32_t counter, incremented once per node of the subtree
  kNodeAdopted = 1,  // sent by NodeContainer::Adopt to the new child
  kNodeClosing = 2,  // sent by Node::Close to the node itself
};

// Node flag bits; the others are free for derived classes.
enum NodeFlag : uint16_t {
  kNodeVisible = 0x0001,
  kNodeFocused = 0x0004,
};

// Routes of Node::Send.
enum NodeRoute : int32_t {
  kRouteSelf = 0,        // the node's own OnMessage
  kRouteFocus = 1,       // the end of the focus chain
  kRouteFirstChild = 2,  // the end of the first-child chain
  kRouteBroadcast = 3,   // the whole subtree, parents before children
};

class Node {
 public:
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // A node still linked into a container takes itself out of it first.
  virtual ~Node();

  // Sends itself kNodeClosing, hides itself and leaves its parent.
  virtual void Close();
  // Close through the virtual slot, then deletes the object. Returns 0.
  virtual int32_t Destroy();
  // kNodeCount increments the counter a points to; every message returns 1.
  virtual int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b);
  // Routes 0 to 3 deliver to OnMessage and return its result; any other route returns 1.
  virtual int32_t Send(int32_t route, uint32_t message, MessageArg a, MessageArg b);
  virtual void Update();
  virtual void Draw(void* context);
  // Sets (on non-zero) or clears the bits. Derived classes mirror the visible bit elsewhere, so
  // Show and Hide go through this slot.
  virtual void SetFlags(uint16_t bits, int32_t on);
  virtual void Show();
  virtual void Hide();

  // The next child of the same parent, or null for the last child.
  Node* NextSibling() const;
  // The child before this one, or null for the first child.
  Node* PreviousSibling() const;

  NodeContainer* parent() const { return parent_; }
  uint16_t flags() const { return flags_; }
  bool visible() const { return (flags_ & kNodeVisible) != 0; }

 private:
  friend class NodeContainer;
  NodeContainer* parent_ = nullptr;
  Node* next_ = nullptr;  // ring of the parent's children; null while detached
  uint16_t flags_ = kNodeVisible;
};

class NodeContainer : public virtual Node {
 public:
  NodeContainer() = default;
  // Children still linked at a bare delete are deleted, last first, as Close would.
  ~NodeContainer() override;

  // Hides every child (last first), destroys them last first, clears the focus, then closes
  // itself like a Node.
  void Close() override;
  // kNodeCount counts this node and passes the message to every child, first to last.
  int32_t OnMessage(uint32_t message, MessageArg a, MessageArg b) override;
  int32_t Send(int32_t route, uint32_t message, MessageArg a, MessageArg b) override;
  void Update() override;
  // Node::Draw of itself, then every child's Draw, first to last.
  void Draw(void* context) override;

  Node* FirstChild() const;
  Node* LastChild() const { return last_; }
  Node* FocusedChild() const { return focus_; }

  // Links the child just ahead of `before`, or appends it when before is null or is not a child
  // of this container. A child of another container (or of this one) is removed there first.
  void AddChild(Node* child, Node* before);
  // AddChild (child, null), then sends the child kNodeAdopted.
  void Adopt(Node* child);
  // Takes the child out of the ring, if it is there; the child's own fields stay as they are.
  void Unlink(Node* child);
  // Unlinks the child, moves the focus on to the following child if the child had it, and
  // detaches the child. A child of another container is removed there.
  void RemoveChild(Node* child);
  // Moves the focus flag from the old focused child to the new one (null allowed).
  void SetFocus(Node* node);

 private:
  friend class Node;
  Node* last_ = nullptr;  // its next is the first child
  Node* focus_ = nullptr;
};
