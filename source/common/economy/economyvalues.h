// The economy values table: prices and rewards, made by engine start-up and saved with the world.
#pragma once

class cEconomyValues {
public:
    static cEconomyValues* Create();
    static void Destroy();
};

cEconomyValues* GetEconomyValues();
