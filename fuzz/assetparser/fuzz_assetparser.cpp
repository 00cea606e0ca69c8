// Fuzz target of the class-typed definition parser: arbitrary text parsed into a forest of the test
// family (a property of every type code, nested blocks), then walked, collected and destroyed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/tests/testfamily.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    cGameObjectFactory::CreateInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> text(data, data + size);
    text.push_back('\0');  // every text handed to the parser ends in a NUL
    cProtoAssetFactory factory(testfamily::TEST_CLASSES, testfamily::TEST_CLASS_COUNT);
    const char* cursor = text.data();
    factory.ParseFile(text.data(), &cursor, nullptr, 0, "fuzz.txt");
    factory.FindByName("A", nullptr);
    factory.FindByHash(42, nullptr);
    int32_t count = 0;
    factory.CountObjectsOfType(testfamily::cTestValues::TYPE, factory.GetRoot(), nullptr, &count, false);
    cAssetFactoryObject** collected = factory.CollectObjectsOfType(testfamily::cTestContainer::TYPE, 0, nullptr);
    delete[] collected;
    if (factory.GetRoot() != nullptr) factory.Remove(factory.GetRoot()->GetName());
    GetLevelIdFromName(text.data(), static_cast<int32_t>(size));
    factory.DeleteAll();
    ClearAssetProperties();
    testfamily::Destroyed().clear();
    return 0;
}
