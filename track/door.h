#pragma once
#include <string>

#include "engine/components/text_label.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

// An arithmetic gate: the first swarm member through it applies the operation written on
// its label ("+10", "-5", "x3", "÷2") to the whole swarm, once. The switched-off component
// is the used-up mark; trigger entries still reach it and are ignored.
class Door final : public engine::Component {
  MS_COMPONENT(Door)

  engine::Ref<engine::TextLabel> LabelText;

  // The operator and operand read from the label before the first frame.
  const std::string& OptStr() const { return _optStr; }
  const std::string& ValueStr() const { return _valueStr; }

  void OnTriggerEntry(engine::Collider& other) override;
  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  void OnStart() override;

 private:
  std::string _optStr;
  std::string _valueStr;
};
