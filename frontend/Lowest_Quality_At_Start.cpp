#include "frontend/Lowest_Quality_At_Start.h"

#include "engine/quality/Quality.h"

void Lowest_Quality_At_Start::OnEnable() {
    // The maximum LOD belongs to the selected level: visit each level to set its own.
    using engine::QualitySettings;
    QualitySettings::SetQualityLevel(2, true);
    QualitySettings::SetMaximumLODLevel(0);
    QualitySettings::SetQualityLevel(1, true);
    QualitySettings::SetMaximumLODLevel(1);
    QualitySettings::SetQualityLevel(0, true);
    QualitySettings::SetMaximumLODLevel(2);
}

void Lowest_Quality_At_Start::Describe(engine::TypeBuilder<Lowest_Quality_At_Start>& t) {
    t.Name("Lowest_Quality_At_Start");
}
