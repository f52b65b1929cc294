// Internal to host/physics: the simulation world the 3D world steps. It is the library's discrete
// dynamics world with one pass trimmed of work whose result nothing reads; every body moves
// exactly as it would in the library's own world (tests/physics/SimulationWorldTest.cpp steps
// both side by side and compares them bit for bit).
#pragma once

#include <btBulletDynamicsCommon.h>

namespace host::physics3d {

class SimulationWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    // Predictive contacts come only from bodies with a continuous-detection threshold. The
    // library predicts the next pose of every awake body to find out whether it moves past its
    // threshold, and throws the pose away for bodies without one; here only bodies with a
    // threshold are predicted (in the same order, so their contacts are made as before).
    void createPredictiveContacts(btScalar timeStep) override;
};

}  // namespace host::physics3d
