#pragma once
// An intrusive doubly linked list of its own: every node carries its links and the list it
// belongs to. The list does not own its members; a derived list that does deletes them in
// RemoveAll.
#include "platform/mfc/Types.h"

class OL_List;

class OL_Object {
public:
    OL_Object() = default;
    // A node that is deleted while it is still a member leaves its list first, so the ring
    // never points at freed memory.
    virtual ~OL_Object();
    OL_Object(const OL_Object&) = delete;
    OL_Object& operator=(const OL_Object&) = delete;

    virtual OL_Object* GetPrev() { return m_pPrev; }
    virtual OL_Object* GetNextLink() { return m_pNext; }
    // Called by nobody here; derived nodes may give it a meaning.
    virtual void Hook() {}

    OL_List* GetOwner() const { return m_pOwner; }

private:
    friend class OL_List;
    OL_Object* m_pNext = nullptr;
    OL_Object* m_pPrev = nullptr;
    OL_List* m_pOwner = nullptr;  // null while the node is in no list
};

class OL_List {
public:
    OL_List();
    // Deletes the head node only; members that are still linked are released (owner cleared).
    virtual ~OL_List();
    OL_List(const OL_List&) = delete;
    OL_List& operator=(const OL_List&) = delete;

    // Moves every node of other, in order, behind the last member. Returns 0 when other is
    // empty (or is this list), else other itself, which is left empty.
    virtual INT_PTR AppendList(OL_List* other);
    // Takes over every node of other into this empty list. Returns 0 when other is empty (or
    // is this list), this list's count when this list is not empty (nothing moves), else other.
    virtual INT_PTR TakeList(OL_List* other);
    // newNode takes member's place in the ring; 0 when newNode already has an owner, when
    // member is the head node or belongs to another list. member keeps its own links.
    virtual int Replace(OL_Object* newNode, OL_Object* member);
    virtual void RemoveAll() {}
    virtual bool Contains(const OL_Object* node) const;
    // Unlinks the node and returns its former predecessor (the head node for the first member);
    // null when the node is not a member.
    virtual OL_Object* Remove(OL_Object* node);
    // Appends the node; 0 when it already belongs to a list.
    virtual int Add(OL_Object* node);

    OL_Object* GetHead() const;
    OL_Object* GetTail() const;
    // The member after node; null for the last member and for a node of another list or none.
    OL_Object* GetNext(const OL_Object* node) const;
    int GetCount() const { return m_nCount; }

protected:
    // Unlinks every member of other and links them behind this list's last member.
    void MoveMembersFrom(OL_List* other);

    OL_Object* m_pHeadNode;
    int m_nCount = 0;
};
