/*
 * Keeps the members in a ring closed by a head node that is never a member itself, so linking and
 * unlinking need no special case for the first or last place. A node's owner pointer decides
 * membership: Add and Replace take only nodes without an owner, and Remove and GetNext refuse
 * nodes of another list. Links, owner and count have to change together, because a member that is
 * deleted calls Remove on the list its owner pointer names.
 */
#include "io/PolyLineCore/OL_List.h"

OL_Object::~OL_Object() {
    if (m_pOwner != nullptr)
        m_pOwner->Remove(this);
}

OL_List::OL_List() : m_pHeadNode(new OL_Object) {
    m_pHeadNode->m_pNext = m_pHeadNode;
    m_pHeadNode->m_pPrev = m_pHeadNode;
    m_pHeadNode->m_pOwner = this;
}

OL_List::~OL_List() {
    // Clearing the owner keeps a node that outlives the list from calling Remove on a destroyed
    // list when it is deleted later.
    for (OL_Object* node = m_pHeadNode->m_pNext; node != m_pHeadNode;) {
        OL_Object* next = node->m_pNext;
        node->m_pOwner = nullptr;
        node = next;
    }
    // The head names this list as its owner too, so deleting it uncleared would call back into
    // Remove.
    m_pHeadNode->m_pOwner = nullptr;
    delete m_pHeadNode;
}

OL_Object* OL_List::GetHead() const {
    return m_nCount > 0 ? m_pHeadNode->m_pNext : nullptr;
}

OL_Object* OL_List::GetTail() const {
    return m_nCount > 0 ? m_pHeadNode->m_pPrev : nullptr;
}

OL_Object* OL_List::GetNext(const OL_Object* node) const {
    if (node == nullptr || node->m_pOwner != this)
        return nullptr;
    OL_Object* next = node->m_pNext;
    // The ring leads from the last member to the head, which callers get as null.
    return next == m_pHeadNode ? nullptr : next;
}

bool OL_List::Contains(const OL_Object* node) const {
    return node != nullptr && node != m_pHeadNode && node->m_pOwner == this;
}

int OL_List::Add(OL_Object* node) {
    ASSERT(node != nullptr);
    if (node == nullptr || node->m_pOwner != nullptr)
        return 0;
    OL_Object* last = m_pHeadNode->m_pPrev;
    node->m_pPrev = last;
    node->m_pNext = m_pHeadNode;
    last->m_pNext = node;
    m_pHeadNode->m_pPrev = node;
    node->m_pOwner = this;
    ++m_nCount;
    return 1;
}

OL_Object* OL_List::Remove(OL_Object* node) {
    if (!Contains(node) || m_nCount <= 0)
        return nullptr;
    OL_Object* previous = node->m_pPrev;
    previous->m_pNext = node->m_pNext;
    node->m_pNext->m_pPrev = previous;
    node->m_pOwner = nullptr;
    --m_nCount;
    return previous;
}

int OL_List::Replace(OL_Object* newNode, OL_Object* member) {
    if (newNode == nullptr || newNode->m_pOwner != nullptr || !Contains(member))
        return 0;
    // The count stays as it is, since one member leaves and one enters.
    newNode->m_pPrev = member->m_pPrev;
    newNode->m_pNext = member->m_pNext;
    member->m_pPrev->m_pNext = newNode;
    member->m_pNext->m_pPrev = newNode;
    newNode->m_pOwner = this;
    member->m_pOwner = nullptr;
    return 1;
}

// Needs a non-empty other that is not this list, which both callers check first. With an empty
// other, first would be its head node, and that would be linked in here as a member.
void OL_List::MoveMembersFrom(OL_List* other) {
    OL_Object* first = other->m_pHeadNode->m_pNext;
    OL_Object* last = other->m_pHeadNode->m_pPrev;
    OL_Object* myLast = m_pHeadNode->m_pPrev;
    myLast->m_pNext = first;
    first->m_pPrev = myLast;
    last->m_pNext = m_pHeadNode;
    m_pHeadNode->m_pPrev = last;
    m_nCount += other->m_nCount;
    other->m_pHeadNode->m_pNext = other->m_pHeadNode;
    other->m_pHeadNode->m_pPrev = other->m_pHeadNode;
    other->m_nCount = 0;
    // The owners are set last, walking from the first moved node to this list's head.
    for (OL_Object* node = first; node != m_pHeadNode; node = node->m_pNext)
        node->m_pOwner = this;
}

INT_PTR OL_List::AppendList(OL_List* other) {
    if (other == nullptr || other == this || other->m_nCount <= 0)
        return 0;
    MoveMembersFrom(other);
    return reinterpret_cast<INT_PTR>(other);
}

INT_PTR OL_List::TakeList(OL_List* other) {
    if (other == nullptr || other == this || other->m_nCount <= 0)
        return 0;
    if (m_nCount > 0)
        return m_nCount;
    MoveMembersFrom(other);
    return reinterpret_cast<INT_PTR>(other);
}
