/*
 * Keeps a reference to the owning object from the first frame on, null before that, and lists
 * three fields for the visitor under their own names.
 */
#include "presentation/components/DisableVuforiaCamera.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"

void DisableVuforiaCamera::OnFirstFrame() {
    _thisObj = &Owner();
}

void DisableVuforiaCamera::Reflect(engine::FieldVisitor& v) {
    v.Field("sTagName", sTagName);
    v.Field("IsHomeland", IsHomeland);
    v.Field("IsInitiazationVuforia", IsInitiazationVuforia);
}
