// What a pooled bullet is given whenever it is reset: the manager whose pool it belongs to.
#pragma once

struct tBulletOwner {
    const void* mContext = nullptr;
};
