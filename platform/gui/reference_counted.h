// Objects shared by several holders: each holder calls remember() once and
// forget() once; the last forget() destroys the object.
#pragma once

class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    void remember() { ++references_; }
    void forget() {
        if (--references_ == 0) delete this;
    }
    int getNbReference() const { return references_; }

protected:
    virtual ~CBaseObject() = default;

private:
    int references_ = 1;  // the creator's reference
};
