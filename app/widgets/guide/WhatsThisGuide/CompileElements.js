.pragma library

// Turns a list of WhatsThisElement steps into the source text of one
// SequentialAnimation. The text refers to the guide's own ids (guide, pointer,
// label, mainText, simulator), so it must be created with the guide as its context.
//
// geometry: { x, y, width, height, pointerWidth, pointerHeight }
// labels:   action name -> { text, width, height } measured by hidden labels

var diagonal = Math.sqrt(800 * 800 + 480 * 480);

function quote(s) {
    return JSON.stringify(String(s));
}

function clamp(value, low, high) {
    return Math.max(low, Math.min(value, high));
}

function numberAnimation(target, property, to, duration, easing, from) {
    return "NumberAnimation { target: " + target + "; property: " + quote(property)
        + (from === undefined ? "" : "; from: " + from)
        + "; to: " + to + "; duration: " + Math.max(0, Math.round(duration))
        + (easing ? "; easing.type: Easing." + easing : "") + " }\n";
}

// How long a step that drags for real waits after its pointer's drag.
var ReleaseSlackMs = 250;

function pause(duration) {
    return "PauseAnimation { duration: " + Math.max(0, Math.round(duration)) + " }\n";
}

function script(body) {
    return "ScriptAction { script: { " + body + " } }\n";
}

function labelKey(action) {
    switch (action) {
    case "tap": return "tap";
    case "longtap": return "longtap";
    case "drag": return "drag";
    case "swipe": return "swipe";
    case "none": return "none";
    default: return "";
    }
}

function labelPlace(e, W, H, geometry) {
    var pw = geometry.pointerWidth, ph = geometry.pointerHeight;
    var minX = geometry.x, maxX = geometry.x + geometry.width - W;
    var minY = geometry.y, maxY = geometry.y + geometry.height - H;
    switch (e.actionTextLocation) {
    case "above":
        return { x: clamp(e.x - W / 2, minX, maxX), y: e.y - ph / 2 - H - 10, arrow: "bottom" };
    case "below":
        return { x: clamp(e.x - W / 2, minX, maxX), y: e.y + ph / 2 + 10, arrow: "top" };
    case "left":
        return { x: e.x - pw / 2 - W - 10, y: clamp(e.y - H / 2, minY, maxY), arrow: "right" };
    case "right":
        return { x: e.x + pw / 2 + 10, y: clamp(e.y - H / 2, minY, maxY), arrow: "left" };
    case "none":
        return { x: e.x + pw / 2 + 10, y: clamp(e.y - H / 2, minY, maxY), arrow: "" };
    default:
        throw new Error("invalid string specified for WhatsThisElement.actionTextLocation");
    }
}

function demonstration(e) {
    var out = "";
    var i;
    var repeat = Math.max(0, e.repeat);
    switch (e.action) {
    case "":
    case "none":
        for (i = 0; i < repeat; ++i)
            out += pause(e.duration);
        break;
    case "tap":
    case "longtap":
        var hold = e.action === "tap" ? 200 : 800;
        if (e.performActionForReal)
            out += script("simulator." + (e.action === "tap" ? "tap" : "longTap")
                          + "(" + e.x + ", " + e.y + ");");
        for (i = 0; i < repeat; ++i) {
            out += numberAnimation("pointer", "pressed", "1.0", 200);
            out += pause(hold);
            out += "PropertyAction { target: pointer; property: \"pressed\"; value: 0 }\n";
            out += pause(e.duration - 200 - hold);
        }
        break;
    case "drag":
    case "swipe":
        if (e.performActionForReal)
            out += script("simulator.drag(" + e.x + ", " + e.y + ", " + e.dragToX + ", "
                          + e.dragToY + ", " + e.duration + ");");
        for (i = 0; i < repeat; ++i) {
            out += script("pointer.smooth = false; label.smooth = false;");
            out += "ParallelAnimation {\n"
                + "SequentialAnimation {\n"
                + numberAnimation("pointer", "pressed", "1.0", 0.875 * e.duration, "OutQuad", "0.0")
                + numberAnimation("pointer", "pressed", "0.0", 0.125 * e.duration, "InQuad", "1.0")
                + "}\n"
                + numberAnimation("pointer", "x", e.dragToX, e.duration, "InOutQuad", e.x)
                + numberAnimation("pointer", "y", e.dragToY, e.duration, "InOutQuad", e.y)
                + "}\n";
            out += script("pointer.smooth = true; label.smooth = true;");
        }
        // The simulated release falls due as the pointer's drag ends: the step lasts a
        // moment longer, so that a stop right after it (the demonstration's end) cannot
        // empty the queue before the release and leave the screen in the middle of a drag.
        if (e.performActionForReal)
            out += pause(ReleaseSlackMs);
        break;
    default:
        throw new Error("invalid string specified for WhatsThisElement.action");
    }
    return out;
}

function compile(elems, geometry, labels) {
    var out = "import QtQuick 2.15\nSequentialAnimation {\n";
    var caption = "";
    var previous = null;
    for (var i = 0; i < elems.length; ++i) {
        var e = elems[i];
        var measured = labels[labelKey(e.action)] || labels[""];
        var place = labelPlace(e, measured.width, measured.height, geometry);
        var labelText = e.actionTextLocation === "none" ? "" : measured.text;

        var moving = 800;
        if (previous) {
            var dx = e.x - previous.x, dy = e.y - previous.y;
            moving = Math.round(500 + 500 * Math.sqrt(dx * dx + dy * dy) / diagonal);
        }

        if (e.text !== "")
            caption = e.text;
        var where = quote(e.textLocation);
        out += script("if (mainText.location === " + where + ") mainText.text = " + quote(caption)
                      + "; else mainText.queueText(" + quote(caption) + "); mainText.location = "
                      + where + ";");
        out += script("pointer.smooth = false; label.smooth = false; label.arrow = \"\"; label.text = "
                      + quote(labelText) + ";");
        out += "ParallelAnimation {\n"
            + numberAnimation("pointer", "x", e.x, moving, "InOutQuad")
            + numberAnimation("pointer", "y", e.y, moving, "InOutQuad")
            + numberAnimation("label", "opacity", e.actionTextLocation === "none" ? "0.0" : "1.0", moving)
            + numberAnimation("label", "x", place.x, moving, "InOutQuad")
            + numberAnimation("label", "y", place.y, moving, "InOutQuad")
            + "}\n";
        out += script("label.arrow = " + quote(place.arrow) + "; pointer.smooth = true; label.smooth = true;");
        out += demonstration(e);
        previous = e;
    }
    out += script("guide.stop(); guide.finished();");
    out += "}\n";
    return out;
}

