// The two-part front-end object.
#include "source/common/fe/fehud.h"

cFETwoPartObject::~cFETwoPartObject() {
    delete mSecond;
    mSecond = nullptr;
    delete mFirst;
    mFirst = nullptr;
}
