// The front-end objects that own two parts.
#pragma once

// A part a front-end object owns and destroys.
class cFEPart {
public:
    virtual ~cFEPart() = default;
};

// A front-end object with two owned parts: the second goes first, since it may lean on the first.
class cFETwoPartObject {
public:
    cFETwoPartObject(cFEPart* first, cFEPart* second) : mFirst(first), mSecond(second) {}
    ~cFETwoPartObject();
    cFETwoPartObject(const cFETwoPartObject&) = delete;
    cFETwoPartObject& operator=(const cFETwoPartObject&) = delete;

private:
    cFEPart* mFirst;
    cFEPart* mSecond;
};
