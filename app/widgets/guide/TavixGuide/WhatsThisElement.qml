import WhatsThisGuide 0.1 as Engine

// The engine's step, offered again so that pages need only import TavixGuide.
Engine.WhatsThisElement {
}
