#include "host/physics/SimulationWorld.h"

namespace host::physics3d {

void SimulationWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getCcdSquareMotionThreshold() != 0) {
            createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
        } else {
            // What the library's pass leaves on every body, threshold or not.
            body->setHitFraction(1.f);
        }
    }
}

}  // namespace host::physics3d
