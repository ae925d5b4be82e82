// SPDX-License-Identifier: MIT
// The played line marked in the listing box: a translucent bar laid over the
// line, moved with the box's scrolling. The box's caret and selection are
// the user's and are left alone, so that the listing can be edited while it
// plays.
"use strict";

const TonvellPlayedLine = (() => {
  class Mark {
    // box: the listing's textarea; mark: an element positioned absolutely
    // in the same positioned parent.
    constructor(box, mark) {
      this.box = box;
      this.mark = mark;
      this.index = -1; // the marked line, from 0; -1 when none
      box.addEventListener("scroll", () => this.place());
    }

    lineHeight() {
      return parseFloat(getComputedStyle(this.box).lineHeight);
    }

    // The px from the box's top edge to its text's first line.
    textTop() {
      const style = getComputedStyle(this.box);
      return parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop);
    }

    // Marks the line with index (from 0) and scrolls it to the box's middle.
    show(index) {
      this.index = index;
      const height = this.lineHeight();
      this.box.scrollTop = Math.max(0, index * height - this.box.clientHeight / 2);
      this.place();
    }

    hide() {
      this.index = -1;
      this.place();
    }

    // Lays the bar over the marked line where it is now, or hides it when
    // the line is scrolled out of the box.
    place() {
      const height = this.lineHeight();
      const top = this.textTop() + this.index * height - this.box.scrollTop;
      const inside = this.index >= 0 && top >= 0 && top + height <= this.box.clientHeight + this.textTop();
      this.mark.hidden = !inside;
      if (inside) {
        this.mark.style.top = this.box.offsetTop + top + "px";
        this.mark.style.left = this.box.offsetLeft + this.box.clientLeft + "px";
        this.mark.style.width = this.box.clientWidth + "px";
        this.mark.style.height = height + "px";
      }
    }
  }

  return { Mark };
})();
