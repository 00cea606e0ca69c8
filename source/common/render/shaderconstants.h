// The shader constant manager, made at graphics start-up.
#pragma once

class cProtoShaderConstantManager {
public:
    static cProtoShaderConstantManager* Instance();
    static cProtoShaderConstantManager* Create();
    static void Destroy();
};
